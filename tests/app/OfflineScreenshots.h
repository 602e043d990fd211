#pragma once

#include "ScreenshotRecorder.h"

namespace vendara::test {

// The day view of a tablet whose clinic store went out of reach, with changes waiting: a
// PostgreSQL server of its own, stopped under the running app.
void offlineScreenshots(ScreenshotRecorder &save);

} // namespace vendara::test
