#include "platform/ink/Drawing.h"

#include "platform/base/PathKeepingDevices.h"
#include "platform/ink/CurveFitting.h"

#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace vendara {

namespace {

qreal widthAt(const Ink &ink, qreal pressure) {
    // Light pressure still leaves a visible line.
    return ink.width * std::clamp(0.35 + 0.65 * pressure, 0.35, 1.0);
}

qreal distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b) {
    const QPointF ab = b - a;
    const qreal lengthSquared = QPointF::dotProduct(ab, ab);
    if (lengthSquared == 0) {
        return QLineF(p, a).length();
    }
    const qreal t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

// How far a printed pen stroke's fitted curves may stray from the pieces they replace, and
// the pieces' samples from the pieces, in points: together under a printer dot at 600 dpi
// (0.12 pt), so no simplification shows.
constexpr qreal PrintTolerance = 0.05;

// Walks a pen stroke's pieces (quadratic curves through the midpoints of its samples) with
// the width each gets from its pressure, in steps of a sixteenth of the ink's width. Pieces
// whose hull misses `area` are skipped and break the run: `gap` is called for them.
template <typename Piece, typename Gap>
void walkPenPieces(const Stroke &stroke, const QRectF &area, Piece &&piece, Gap &&gap) {
    const auto &points = stroke.points;
    const qreal step = stroke.ink.width / 16;
    const qreal reach = stroke.ink.width / 2 + 1;
    QPointF from = points[0].location;
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF control = points[i].location;
        const QPointF to = i + 1 < points.size() ? (points[i].location + points[i + 1].location) / 2
                                                 : points[i].location;
        if (!area.isNull()) {
            // The piece lies within the triangle of its ends and its control point.
            const QRectF hull = QRectF(QPointF(std::min({from.x(), control.x(), to.x()}),
                                               std::min({from.y(), control.y(), to.y()})),
                                       QPointF(std::max({from.x(), control.x(), to.x()}),
                                               std::max({from.y(), control.y(), to.y()})))
                                    .adjusted(-reach, -reach, reach, reach);
            if (!hull.intersects(area)) {
                gap();
                from = to;
                continue;
            }
        }
        const qreal pressure = (points[i - 1].pressure + points[i].pressure) / 2;
        const qreal width =
            step > 0 ? std::max(step, std::round(widthAt(stroke.ink, pressure) / step) * step) : 0;
        piece(from, control, to, width);
        from = to;
    }
}

// A pen stroke on a device that keeps paths: the pieces and widths the screen draws, each run
// of one width one path of curves fitted to its pieces, with round ends and joins (the device
// draws those itself, so no dots).
void renderPenCurves(QPainter &painter, const Stroke &stroke, const QRectF &area,
                     const QColor &color) {
    // The tolerance in stroke units: device pixels per unit over device pixels per point.
    const qreal pixelsPerUnit = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    const qreal dpi = painter.device() ? painter.device()->logicalDpiX() : 72;
    const qreal pointsPerUnit = dpi > 0 ? pixelsPerUnit * 72 / dpi : pixelsPerUnit;
    const qreal tolerance = PrintTolerance / std::max<qreal>(pointsPerUnit, 1e-6);
    std::vector<QPointF> samples;
    QPointF startTangent, endTangent;
    qreal runWidth = -1;
    auto flush = [&] {
        if (samples.size() >= 2) {
            QPainterPath path;
            appendFittedCurves(path, samples, tolerance, startTangent, endTangent);
            painter.strokePath(path,
                               QPen(color, runWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        samples.clear();
    };
    walkPenPieces(
        stroke, area,
        [&](const QPointF &from, const QPointF &control, const QPointF &to, qreal width) {
            if (width != runWidth) {
                flush();
                runWidth = width;
            }
            if (samples.empty()) {
                samples.push_back(from);
                startTangent = control != from ? control - from : to - from;
            }
            // Samples close enough that the curve sags at most the tolerance between them:
            // with the fit's own tolerance the curves stay within 0.1 pt of the hand's line.
            const qreal stray = QLineF(control, (from + to) / 2).length() / 2;
            const int count = std::clamp(int(std::ceil(std::sqrt(stray / tolerance))), 1, 64);
            for (int k = 1; k <= count; ++k) {
                const qreal t = qreal(k) / count, u = 1 - t;
                samples.push_back(u * u * from + 2 * u * t * control + t * t * to);
            }
            endTangent = to != control ? to - control : to - from;
        },
        flush);
    flush();
}

} // namespace

QRectF Stroke::bounds() const {
    if (points.empty()) {
        return {};
    }
    qreal left = points[0].location.x(), right = left;
    qreal top = points[0].location.y(), bottom = top;
    for (const StrokePoint &point : points) {
        left = std::min(left, point.location.x());
        right = std::max(right, point.location.x());
        top = std::min(top, point.location.y());
        bottom = std::max(bottom, point.location.y());
    }
    const qreal half = ink.width / 2;
    return QRectF(QPointF(left - half, top - half), QPointF(right + half, bottom + half));
}

void Drawing::append(Stroke stroke) {
    if (stroke.points.empty()) {
        return;
    }
    const QRectF strokeBounds = stroke.bounds();
    m_strokes.push_back(std::move(stroke));
    m_strokeBounds.push_back(strokeBounds);
    m_bounds = m_bounds.isNull() ? strokeBounds : m_bounds.united(strokeBounds);
}

bool Drawing::eraseAt(const QPointF &point, qreal radius, QRectF *erasedArea) {
    QRectF erased;
    size_t kept = 0;
    for (size_t i = 0; i < m_strokes.size(); ++i) {
        const Stroke &stroke = m_strokes[i];
        const qreal reach = radius + stroke.ink.width / 2;
        bool hit = false;
        if (m_strokeBounds[i].adjusted(-radius, -radius, radius, radius).contains(point)) {
            if (stroke.points.size() == 1) {
                hit = QLineF(point, stroke.points[0].location).length() <= reach;
            }
            for (size_t j = 1; j < stroke.points.size() && !hit; ++j) {
                hit = distanceToSegment(point, stroke.points[j - 1].location,
                                        stroke.points[j].location) <= reach;
            }
        }
        if (hit) {
            erased = erased.isNull() ? m_strokeBounds[i] : erased.united(m_strokeBounds[i]);
            continue;
        }
        if (kept != i) {
            m_strokes[kept] = std::move(m_strokes[i]);
            m_strokeBounds[kept] = m_strokeBounds[i];
        }
        ++kept;
    }
    const bool removed = kept != m_strokes.size();
    m_strokes.resize(kept);
    m_strokeBounds.resize(kept);
    if (removed) {
        recomputeBounds();
    }
    if (erasedArea) {
        *erasedArea = erased;
    }
    return removed;
}

void Drawing::recomputeBounds() {
    m_bounds = QRectF();
    for (const QRectF &strokeBounds : m_strokeBounds) {
        m_bounds = m_bounds.isNull() ? strokeBounds : m_bounds.united(strokeBounds);
    }
}

Drawing Drawing::transformed(const QTransform &transform) const {
    const qreal scale = std::sqrt(std::abs(transform.determinant()));
    Drawing copy;
    for (const Stroke &stroke : m_strokes) {
        Stroke mapped = stroke;
        mapped.ink.width *= scale;
        for (StrokePoint &point : mapped.points) {
            point.location = transform.map(point.location);
        }
        copy.append(std::move(mapped));
    }
    return copy;
}

void Drawing::renderStroke(QPainter &painter, const Stroke &stroke) {
    renderStroke(painter, stroke, QRectF());
}

void Drawing::renderStroke(QPainter &painter, const Stroke &stroke, const QRectF &area) {
    QColor color = stroke.ink.color;
    if (stroke.ink.kind == Ink::Kind::Marker) {
        color.setAlphaF(color.alphaF() * 0.45);
    }
    const Qt::PenCapStyle cap = stroke.ink.kind == Ink::Kind::Marker ? Qt::SquareCap : Qt::RoundCap;
    const auto &points = stroke.points;
    if (points.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const qreal r = widthAt(stroke.ink, points[0].pressure) / 2;
        painter.drawEllipse(points[0].location, r, r);
        return;
    }
    // Quadratic curves between the midpoints of successive points, each bent by the point
    // between its ends, give a smooth line through the hand's path; the first piece starts
    // at the first point and the last runs straight into the last point.
    if (stroke.ink.kind == Ink::Kind::Marker) {
        // One path at one width: overlapping pieces would darken the translucent ink.
        QPainterPath path(points[0].location);
        for (size_t i = 1; i < points.size(); ++i) {
            const QPointF to = i + 1 < points.size()
                                   ? (points[i].location + points[i + 1].location) / 2
                                   : points[i].location;
            path.quadTo(points[i].location, to);
        }
        painter.strokePath(path, QPen(color, stroke.ink.width, Qt::SolidLine, cap, Qt::RoundJoin));
        return;
    }
    if (deviceKeepsPaths(painter.paintEngine())) {
        renderPenCurves(painter, stroke, area, color);
        return;
    }
    // Neighbouring pieces of one width step share a path, and round ends hide the joins
    // between runs.
    // Curves go to the stroker as short chords, each within a quarter pixel of the curve:
    // offsetting curves is most of the stroker's work, and stylus pieces are tiny.
    const qreal pixelsPerUnit = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    // Chords meet in short miter joins: round ones cost the stroker an arc at every chord, and
    // both round and bevel joins leave a dark tick at each joint's edges. Where the line turns
    // sharply a dot of the line's width rounds the corner off.
    QPainterPath run;
    qreal runWidth = -1;
    QPointF lastDirection;
    std::vector<std::pair<QPointF, qreal>> corners;
    auto chordTo = [&](const QPointF &point) {
        const QPointF corner = run.currentPosition();
        const QPointF direction = point - corner;
        const qreal length = std::hypot(direction.x(), direction.y());
        if (length == 0) {
            return;
        }
        if (!lastDirection.isNull() &&
            QPointF::dotProduct(lastDirection, direction / length) < 0.8) {
            corners.emplace_back(corner, runWidth);
        }
        lastDirection = direction / length;
        run.lineTo(point);
    };
    // Runs end flat and get round ends from dots too (a round cap is two arcs to flatten).
    // Between runs and at corners the dot stays half a pixel inside the line's edges: two
    // antialiased edges on top of each other would darken the edge in a visible tick.
    const qreal inset = pixelsPerUnit > 0 ? 0.5 / pixelsPerUnit : 0;
    auto flush = [&] {
        if (!run.isEmpty()) {
            QPen pen(color, runWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(0.6);
            painter.strokePath(run, pen);
            corners.emplace_back(run.elementAt(0), runWidth);
            corners.emplace_back(run.currentPosition(), runWidth);
            run = QPainterPath();
        }
        lastDirection = QPointF();
    };
    walkPenPieces(
        stroke, area,
        [&](const QPointF &from, const QPointF &control, const QPointF &to, qreal width) {
            if (width != runWidth) {
                flush();
                runWidth = width;
            }
            if (run.isEmpty()) {
                run.moveTo(from);
            }
            // The curve strays from its chord by half the control point's distance to it;
            // chords of n pieces stray by that over n squared.
            const qreal stray = QLineF(control, (from + to) / 2).length() / 2 * pixelsPerUnit;
            const int chords = std::clamp(int(std::ceil(std::sqrt(stray / 0.25))), 1, 16);
            for (int k = 1; k <= chords; ++k) {
                const qreal t = qreal(k) / chords, u = 1 - t;
                chordTo(u * u * from + 2 * u * t * control + t * t * to);
            }
        },
        flush);
    flush();
    if (!corners.empty()) {
        // Twelve-sided dots, all in one fill: round enough at ink widths, and no arcs to
        // flatten.
        static const std::array<QPointF, 12> unit = [] {
            std::array<QPointF, 12> points;
            for (size_t k = 0; k < points.size(); ++k) {
                const qreal angle = 2 * M_PI * k / points.size();
                points[k] = QPointF(std::cos(angle), std::sin(angle));
            }
            return points;
        }();
        QPainterPath dots;
        dots.setFillRule(Qt::WindingFill);
        const QPointF first = points.front().location, last = points.back().location;
        for (const auto &[corner, width] : corners) {
            const bool end = corner == first || corner == last;
            const qreal radius = end ? width / 2 : std::max(width / 4, width / 2 - inset);
            dots.moveTo(corner + unit[0] * radius);
            for (size_t k = 1; k < unit.size(); ++k) {
                dots.lineTo(corner + unit[k] * radius);
            }
            dots.closeSubpath();
        }
        painter.fillPath(dots, color);
    }
}

void Drawing::render(QPainter &painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Stroke &stroke : m_strokes) {
        renderStroke(painter, stroke);
    }
    painter.restore();
}

} // namespace vendara
