#pragma once

#include "AppDriver.h"
#include "ScreenshotRecorder.h"

#include <functional>

namespace vendara::test {

// The timeline of a demo patient opened from the day view: every page, the open add menu,
// a new progress note with ink and the same note opened again.
void timelineScreenshots(AppDriver &driver, ScreenshotRecorder &save);

} // namespace vendara::test
