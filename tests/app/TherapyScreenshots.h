#pragma once

class QString;

namespace vendara::test {

class AppDriver;
class ScreenshotRecorder;

// Lab requests with tests chosen, the exercise chooser (whole and searched), the plan with
// its banner and menu, the props and the Done confirmation, opened from the home screen the
// driver shows.
void therapyScreenshots(AppDriver &driver, ScreenshotRecorder &save);

} // namespace vendara::test
