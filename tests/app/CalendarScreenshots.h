#pragma once

class QString;

namespace vendara::test {

class AppDriver;
class ScreenshotRecorder;

// The week and month pages on a fixed day, unscrolled and scrolled, pushed above the home
// screen the driver shows.
void calendarScreenshots(AppDriver &driver, ScreenshotRecorder &save);
// The application's week and month pages over the demo clinic's store (today's appointments).
void liveCalendarScreenshots(AppDriver &driver, ScreenshotRecorder &save);

} // namespace vendara::test
