#pragma once

class QString;

namespace vendara::test {

class AppDriver;
class ScreenshotRecorder;

// The reports list and both chats as home pages, reached through the page chooser; the
// patient chat with the keyboard up, the internal chat after a message was sent.
void messagingScreenshots(AppDriver &driver, ScreenshotRecorder &save);

} // namespace vendara::test
