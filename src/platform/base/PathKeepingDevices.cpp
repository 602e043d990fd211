/*
 * Tells whether a paint engine is one of the path-keeping types: the vector document type, PDF,
 * Picture or SVG. A null engine gives false.
 */
#include "platform/base/PathKeepingDevices.h"

namespace vendara {

bool deviceKeepsPaths(const QPaintEngine *engine) {
    if (!engine) {
        return false;
    }
    const QPaintEngine::Type type = engine->type();
    return type == VectorDocumentEngineType || type == QPaintEngine::Pdf ||
           type == QPaintEngine::Picture || type == QPaintEngine::SVG;
}

} // namespace vendara
