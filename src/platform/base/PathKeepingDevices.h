#pragma once

#include <QPaintEngine>

namespace vendara {

// The paint engine type of our own vector document device. It lives here, below both the
// device and the drawing code, so that drawing can ask "does this device keep paths?"
// without knowing the device.
inline constexpr QPaintEngine::Type VectorDocumentEngineType =
    QPaintEngine::Type(QPaintEngine::User + 1);

// Whether the engine keeps paths as paths (a PDF, a recording, an SVG): it flattens curves
// itself at its own resolution, so it is handed curves rather than chords.
bool deviceKeepsPaths(const QPaintEngine *engine);

} // namespace vendara
