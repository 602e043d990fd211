#pragma once

#include "AppDriver.h"
#include "ScreenshotRecorder.h"

#include <functional>

namespace vendara::test {

// Opens a consultation on the demo clinic and saves each step and popup through `save`.
void consultationScreenshots(AppDriver &driver, ScreenshotRecorder &save);

} // namespace vendara::test
