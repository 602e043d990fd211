#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <vector>

class QPainter;

namespace vendara {

// What a stroke was drawn with.
struct Ink {
    enum class Kind { Pen, Marker };
    Kind kind = Kind::Pen;
    QColor color = Qt::black;
    qreal width = 3.0; // at full pressure, in points

    bool operator==(const Ink &) const = default;
};

struct StrokePoint {
    QPointF location;
    qreal pressure = 1.0;   // 0..1; a mouse or finger gives 1
    qreal timeOffset = 0.0; // seconds since the stroke began

    bool operator==(const StrokePoint &) const = default;
};

struct Stroke {
    Ink ink;
    std::vector<StrokePoint> points;

    // The area the ink covers, half the ink width around the points.
    QRectF bounds() const;
    bool operator==(const Stroke &) const = default;
};

// The value of a scribble canvas: strokes in canvas coordinates (unzoomed points).
class Drawing {
public:
    const std::vector<Stroke> &strokes() const { return m_strokes; }
    bool isEmpty() const { return m_strokes.empty(); }
    // Stroke::bounds() of stroke `index`, kept with the stroke so that canvases can find the
    // strokes of an area without walking their points.
    const QRectF &strokeBounds(size_t index) const { return m_strokeBounds[index]; }

    void append(Stroke stroke);
    // Removes every stroke that passes within `radius` of `point` (a stroke eraser).
    // Returns whether anything was removed; `erasedArea`, when given, receives the
    // rectangle enclosing the removed strokes (null when none).
    bool eraseAt(const QPointF &point, qreal radius, QRectF *erasedArea = nullptr);

    // The rectangle enclosing all strokes; a null rectangle (height 0) when there are none.
    QRectF bounds() const { return m_bounds; }

    // A copy with every point mapped; widths scale with the transform's scale.
    Drawing transformed(const QTransform &transform) const;

    // Draws the strokes with smooth curves; line widths follow the pen pressure.
    void render(QPainter &painter) const;
    static void renderStroke(QPainter &painter, const Stroke &stroke);
    // The same, leaving out the pieces of a pen stroke that lie outside `area` (in the
    // stroke's coordinates): a long stroke repaints only where it changed.
    static void renderStroke(QPainter &painter, const Stroke &stroke, const QRectF &area);

    bool operator==(const Drawing &) const = default;

private:
    void recomputeBounds();

    std::vector<Stroke> m_strokes;
    std::vector<QRectF> m_strokeBounds; // one per stroke
    QRectF m_bounds;
};

} // namespace vendara
