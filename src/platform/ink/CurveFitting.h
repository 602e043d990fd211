#pragma once

#include <QPainterPath>
#include <QPointF>

#include <vector>

namespace vendara {

// Appends to `path` cubic Bézier curves that pass within `tolerance` of every point of
// `points` (a smooth line sampled densely enough that it runs straight between samples), as
// few as the tolerance allows. The path is moved to the first point when it is empty; the
// curves start along `startTangent` and end along `endTangent` when given (not null), else
// along the first and last chords. Points closer than a thousandth of the tolerance to the one
// before are dropped. Fewer than two distinct points add nothing.
void appendFittedCurves(QPainterPath &path, const std::vector<QPointF> &points, qreal tolerance,
                        QPointF startTangent = QPointF(), QPointF endTangent = QPointF());

} // namespace vendara
