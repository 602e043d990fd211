#pragma once

class QApplication;

namespace vendara {

// Every button of the application shows at alpha 0.5 while disabled and 1.0 while enabled,
// whoever made it (screens, layouts, dialogs). Install once, after the QApplication exists.
namespace ButtonDimming {
void install(QApplication &application);
bool isInstalled();
} // namespace ButtonDimming

} // namespace vendara
