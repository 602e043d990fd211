#pragma once

class QString;

namespace vendara::test {

class AppDriver;

// The week and month pages on a fixed day, unscrolled and scrolled, pushed above the home
// screen the driver shows; `save` writes the window as <name>.png.
void calendarScreenshots(AppDriver &driver, void (*save)(const QString &name));

} // namespace vendara::test
