#pragma once

#include "AppDriver.h"
#include "ScreenshotRecorder.h"

#include <functional>

namespace vendara::test {

// Writes the demo clinic's day into the driver's store (before launch).
bool loadDemoDay(AppDriver &driver);
void appointmentsScreenshots(AppDriver &driver, ScreenshotRecorder &save);

} // namespace vendara::test
