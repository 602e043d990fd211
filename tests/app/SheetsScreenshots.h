#pragma once

#include "AppDriver.h"
#include "ScreenshotRecorder.h"

#include <functional>

namespace vendara::test {

// The estimate sheet (opened from the day view's estimate popover) and the general
// examination form (from the "Prescription" action, with findings ticked and some writing)
// through `save`, and their printed documents in `dir` as PDF and as one PNG per page:
// EstimationViewController-printed.pdf / -page-1.png, TamselTableViewController-printed.pdf /
// -page-1.png to -page-3.png.
void sheetsScreenshots(AppDriver &driver, ScreenshotRecorder &save,
                       const QString &dir);

} // namespace vendara::test
