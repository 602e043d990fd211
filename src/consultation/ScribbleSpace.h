#pragma once

// The scribble area of a step. The shared canvas of views/ when it is there; until then a
// plain drawing surface with the same operations.
#ifdef VENDARA_HAS_CANVAS_VIEW
#include "views/CanvasView.h"
namespace vendara {
using ScribbleSpace = CanvasView;
}
#else
#include "ScribblePlaceholder.h"
#endif
