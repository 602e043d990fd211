#pragma once

class QString;

namespace vendara::test {

class AppDriver;

// Lab requests with tests chosen, the exercise chooser (whole and searched), the plan with
// its banner and menu, the props and the Done confirmation, opened from the home screen the
// driver shows; `save` writes the window as <name>.png.
void therapyScreenshots(AppDriver &driver, void (*save)(const QString &name));

} // namespace vendara::test
