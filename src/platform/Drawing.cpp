/*
 * Keeps a list of pen or marker strokes, each a run of pressure-sampled points with one ink, and
 * paints, erases, measures and transforms them. Strokes enter only through append, which drops
 * empty ones, so every stored stroke has at least one point, and the renderer reads the first
 * point relying on that. Erasing removes whole strokes that a circle touches. transformed returns
 * a new drawing with the points mapped and the widths scaled to match.
 */
#include "Drawing.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vendara {

namespace {

qreal widthAt(const Ink &ink, qreal pressure) {
    // Light pressure still leaves a visible line.
    return ink.width * std::clamp(0.35 + 0.65 * pressure, 0.35, 1.0);
}

// Projects p onto the segment with t clamped to its ends; a zero-length segment is measured as a
// point.
qreal distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b) {
    const QPointF ab = b - a;
    const qreal lengthSquared = QPointF::dotProduct(ab, ab);
    if (lengthSquared == 0) {
        return QLineF(p, a).length();
    }
    const qreal t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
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
    // Half the ink width is added on each side so the box covers the line's thickness, not only
    // its centre line.
    const qreal half = ink.width / 2;
    return QRectF(QPointF(left - half, top - half), QPointF(right + half, bottom + half));
}

void Drawing::append(Stroke stroke) {
    if (!stroke.points.empty()) {
        m_strokes.push_back(std::move(stroke));
    }
}

bool Drawing::eraseAt(const QPointF &point, qreal radius) {
    const auto before = m_strokes.size();
    std::erase_if(m_strokes, [&](const Stroke &stroke) {
        // The eraser hits a stroke when its circle reaches the line's edge, at radius plus half
        // the stroke width.
        const qreal reach = radius + stroke.ink.width / 2;
        // The bounding box grown by the radius rules out distant strokes before the per-segment
        // test.
        if (!stroke.bounds().adjusted(-radius, -radius, radius, radius).contains(point)) {
            return false;
        }
        if (stroke.points.size() == 1) {
            return QLineF(point, stroke.points[0].location).length() <= reach;
        }
        for (size_t i = 1; i < stroke.points.size(); ++i) {
            if (distanceToSegment(point, stroke.points[i - 1].location,
                                  stroke.points[i].location) <= reach) {
                return true;
            }
        }
        return false;
    });
    // True only when at least one stroke was removed.
    return m_strokes.size() != before;
}

QRectF Drawing::bounds() const {
    QRectF result;
    for (const Stroke &stroke : m_strokes) {
        result = result.isNull() ? stroke.bounds() : result.united(stroke.bounds());
    }
    return result;
}

Drawing Drawing::transformed(const QTransform &transform) const {
    // The square root of the absolute determinant is the linear scale: a uniform scale by 2 has
    // determinant 4, so widths double; a mirror has determinant -1 and keeps widths.
    const qreal scale = std::sqrt(std::abs(transform.determinant()));
    Drawing copy;
    for (const Stroke &stroke : m_strokes) {
        Stroke mapped = stroke;
        mapped.ink.width *= scale;
        for (StrokePoint &point : mapped.points) {
            point.location = transform.map(point.location);
        }
        copy.m_strokes.push_back(std::move(mapped));
    }
    return copy;
}

void Drawing::renderStroke(QPainter &painter, const Stroke &stroke) {
    QColor color = stroke.ink.color;
    if (stroke.ink.kind == Ink::Kind::Marker) {
        // Marker ink is drawn at 45% of its colour's opacity.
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
    // Quadratic curves through the midpoints of successive points give a smooth line.
    if (stroke.ink.kind == Ink::Kind::Marker) {
        // One path at one width: overlapping pieces would darken the translucent ink.
        QPainterPath path(points[0].location);
        for (size_t i = 1; i < points.size(); ++i) {
            // Each curve ends halfway to the next point, with the sampled point as its control;
            // the last curve ends on the last point itself.
            const QPointF to = i + 1 < points.size()
                                   ? (points[i].location + points[i + 1].location) / 2
                                   : points[i].location;
            path.quadTo(points[i - 1].location, to);
        }
        painter.strokePath(path, QPen(color, stroke.ink.width, Qt::SolidLine, cap, Qt::RoundJoin));
        return;
    }
    // Each piece gets the width of its pressure; round caps hide the joins.
    QPointF from = points[0].location;
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF control = points[i - 1].location;
        const QPointF to = i + 1 < points.size() ? (points[i].location + points[i + 1].location) / 2
                                                 : points[i].location;
        QPainterPath piece(from);
        // The first piece is drawn straight, because its control point would be its own start.
        if (i == 1) {
            piece.lineTo(to);
        } else {
            piece.quadTo(control, to);
        }
        // A piece's width comes from the average pressure of the two points it spans.
        const qreal pressure = (points[i - 1].pressure + points[i].pressure) / 2;
        painter.strokePath(
            piece, QPen(color, widthAt(stroke.ink, pressure), Qt::SolidLine, cap, Qt::RoundJoin));
        from = to;
    }
}

void Drawing::render(QPainter &painter) const {
    // save and restore keep this hint, and the pens and brushes set per stroke, from leaking into
    // the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Stroke &stroke : m_strokes) {
        renderStroke(painter, stroke);
    }
    painter.restore();
}

} // namespace vendara
