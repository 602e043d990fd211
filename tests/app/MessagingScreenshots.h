#pragma once

class QString;

namespace vendara::test {

class AppDriver;

// The reports list and both chats as home pages, reached through the page chooser; the
// patient chat with the keyboard up, the internal chat after a message was sent.
void messagingScreenshots(AppDriver &driver, void (*save)(const QString &name));

} // namespace vendara::test
