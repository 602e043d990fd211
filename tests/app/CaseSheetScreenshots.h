#pragma once

#include "AppDriver.h"
#include "ScreenshotRecorder.h"

#include <functional>

namespace vendara::test {

// The case sheet of a demo consultation through `save`, and its two documents beside the
// pictures: CaseSheetViewController-paginated.pdf and CaseSheetViewController-upload.pdf.
void caseSheetScreenshots(AppDriver &driver, ScreenshotRecorder &save);

} // namespace vendara::test
