/*
 * Checks Drawing. Bounds reach half the ink width beyond the points and are null when empty, and
 * strokes without points are dropped. transformed scales points and widths in a copy. Ink is drawn
 * only along strokes, pen and marker both bend through the hand's points, and eraseAt removes
 * whole strokes it touches. The line, rendered and inked helpers build strokes and read back
 * pixels.
 */
#include "platform/ink/Drawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// Makes steps + 1 evenly spaced points at full pressure, 0.01 apart in time, with the given ink
// width.
Stroke line(QPointF from, QPointF to, qreal width = 4, int steps = 6) {
    Stroke stroke;
    stroke.ink.width = width;
    for (int i = 0; i <= steps; ++i) {
        stroke.points.push_back({from + (to - from) * (qreal(i) / steps), 1.0, i * 0.01});
    }
    return stroke;
}

QImage rendered(const Drawing &drawing, QSize size = QSize(200, 200)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.render(painter);
    return image;
}

// A pixel counts as ink when its grey value is below 128 on the white background.
bool inked(const QImage &image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

} // namespace

TEST(Drawing, BoundsEncloseTheInkAndAreNullWhenEmpty) {
    Drawing drawing;
    EXPECT_TRUE(drawing.bounds().isNull());
    EXPECT_EQ(drawing.bounds().height(), 0);

    drawing.append(line({50, 120}, {90, 180}, 4));
    // A width of 4 adds 2 on each side: (50, 120)-(90, 180) becomes (48, 118)-(92, 182).
    EXPECT_EQ(drawing.bounds(), QRectF(QPointF(48, 118), QPointF(92, 182)));
    drawing.append(line({10, 20}, {10, 20}, 2));
    // A single point at (10, 20) with width 2 adds (9, 19)-(11, 21), which widens the union to the
    // left and top.
    EXPECT_EQ(drawing.bounds(), QRectF(QPointF(9, 19), QPointF(92, 182)));
    drawing.append(Stroke{}); // a stroke without points is not kept
    EXPECT_EQ(drawing.strokes().size(), 2u);
}

TEST(Drawing, TransformedCopyScalesPointsAndWidths) {
    Drawing drawing;
    drawing.append(line({100, 100}, {200, 300}, 4));
    const Drawing half = drawing.transformed(QTransform::fromScale(0.5, 0.5));
    // Halving (100, 100)-(200, 300) gives (50, 50)-(100, 150). The width of 4 becomes 2, adding 1
    // on each side.
    EXPECT_EQ(half.bounds(), QRectF(QPointF(49, 49), QPointF(101, 151)));
    EXPECT_EQ(half.strokes()[0].ink.width, 2);
    EXPECT_EQ(drawing.bounds(), QRectF(QPointF(98, 98), QPointF(202, 302))); // unchanged
}

TEST(Drawing, RendersInkAlongTheStrokeOnly) {
    Drawing drawing;
    drawing.append(line({20, 100}, {180, 100}, 6));
    Stroke dot;
    dot.ink.width = 10;
    dot.points.push_back({QPointF(100, 40), 1.0, 0});
    drawing.append(dot);
    const QImage image = rendered(drawing);
    for (int x : {25, 60, 100, 140, 175}) {
        EXPECT_TRUE(inked(image, x, 100)) << x;
    }
    EXPECT_TRUE(inked(image, 100, 40));
    // (100, 90) and (100, 110) are 10 from a line that reaches 3 either side, (10, 100) and (190,
    // 100) are past its ends, and (100, 60) is 20 from the dot of radius 5.
    for (auto [x, y] : {std::pair{100, 90}, {100, 110}, {10, 100}, {190, 100}, {100, 60}}) {
        EXPECT_FALSE(inked(image, x, y)) << x << "," << y;
    }
}

// Three points of a quick hand: the ink bends at the middle point towards it and runs on to
// the last point, for the pen and the marker alike.
TEST(Drawing, AStrokeBendsThroughThePointsOfTheHand) {
    for (const Ink::Kind kind : {Ink::Kind::Pen, Ink::Kind::Marker}) {
        Stroke stroke;
        stroke.ink = Ink{kind, Qt::black, 4};
        for (const QPointF point : {QPointF(20, 160), QPointF(100, 40), QPointF(180, 160)}) {
            stroke.points.push_back({point, 1.0, 0});
        }
        Drawing drawing;
        drawing.append(stroke);
        const QImage image = rendered(drawing);
        const char *name = kind == Ink::Kind::Pen ? "pen" : "marker";
        // On the curve: halfway along the bend, and on the straight run into the last point.
        for (auto [x, y] : {std::pair{90, 85}, {20, 160}, {160, 130}, {178, 157}}) {
            EXPECT_LT(qGray(image.pixel(x, y)), 230) << name << " " << x << "," << y;
        }
        // Not on a chord that cuts the corner short, nor past the turn.
        for (auto [x, y] : {std::pair{90, 125}, {60, 140}, {130, 60}, {100, 20}}) {
            EXPECT_GE(qGray(image.pixel(x, y)), 230) << name << " " << x << "," << y;
        }
    }
}

TEST(Drawing, EraserRemovesWholeStrokesItTouches) {
    Drawing drawing;
    drawing.append(line({20, 50}, {180, 50}));
    drawing.append(line({20, 150}, {180, 150}));
    // Both strokes are 50 from (100, 100), far beyond a radius of 5, so nothing is erased and
    // false is returned.
    EXPECT_FALSE(drawing.eraseAt({100, 100}, 5));
    EXPECT_EQ(drawing.strokes().size(), 2u);
    // (100, 153) is 3 from the lower stroke's centre line, which a radius of 2 is expected to
    // reach. Only that stroke goes, leaving the one at y = 50.
    EXPECT_TRUE(drawing.eraseAt({100, 153}, 2));
    ASSERT_EQ(drawing.strokes().size(), 1u);
    EXPECT_EQ(drawing.strokes()[0].points[0].location, QPointF(20, 50));
}
