/*
 * Checks appendFittedCurves. Dense polylines become a few cubic curves that keep every input point
 * within the tolerance and start and end on the line's ends. Given tangents set the direction of
 * the first and last handles. Fewer than two distinct points append nothing. The fitted helper
 * samples each cubic back into points, and distanceTo measures how far an input point is from that
 * sampled path.
 */
#include "platform/ink/CurveFitting.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vendara;

namespace {

// curve is the fitted path as points, curves counts the cubics, and start and end are the first
// moveTo and the last end point.
struct Fitted {
    std::vector<QPointF> curve; // the fitted path, finely sampled
    int curves = 0;
    QPointF start, end;
};

// Expects a moveTo followed by cubic segments. Each segment is a curveTo element plus two data
// elements, hence i += 2. It is sampled at 400 steps in Bernstein form, continuing from the
// previous end point.
Fitted fitted(const QPainterPath &path) {
    Fitted result;
    QPointF from;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            from = e;
            result.start = from;
            result.curve.push_back(from);
            continue;
        }
        EXPECT_TRUE(e.isCurveTo()) << "element " << i;
        // The second handle and the end point follow the curveTo element that holds the first
        // handle.
        const QPointF c1 = e, c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
        for (int k = 1; k <= 400; ++k) {
            const qreal t = k / 400.0, u = 1 - t;
            result.curve.push_back(u * u * u * from + 3 * u * u * t * c1 + 3 * u * t * t * c2 +
                                   t * t * t * to);
        }
        from = to;
        result.end = to;
        ++result.curves;
        i += 2;
    }
    return result;
}

// Projects p onto each segment with t clamped to [0, 1]. For example, the segment (0,0)-(10,0) and
// p = (15,3) give t = 1.5 clamped to 1, so the distance is √34 ≈ 5.83. It returns 1e9 when there
// is no segment.
qreal distanceTo(const std::vector<QPointF> &curve, const QPointF &p) {
    qreal best = 1e9;
    for (size_t i = 1; i < curve.size(); ++i) {
        const QPointF a = curve[i - 1], ab = curve[i] - a;
        const qreal squared = QPointF::dotProduct(ab, ab);
        const qreal t =
            squared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / squared, 0.0, 1.0) : 0;
        best = std::min(best, QLineF(p, a + t * ab).length());
    }
    return best;
}

// Gives count points at t evenly spread from 0 to 1, both ends included, so count must be at least
// two.
std::vector<QPointF> sampled(int count, const std::function<QPointF(qreal)> &at) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(at(qreal(i) / (count - 1)));
    }
    return points;
}

// mostCurves is the largest number of cubics the fit may use for this shape at either tolerance.
struct Shape {
    const char *name;
    std::vector<QPointF> points;
    int mostCurves;
};

} // namespace

// Dense lines of several shapes become a few curves, and every point of the line lies within
// the tolerance of them; the curves start and end on the line's ends.
TEST(CurveFitting, FewCurvesWithinTheToleranceOfEveryPoint) {
    const Shape shapes[] = {
        {"straight", sampled(100, [](qreal t) { return QPointF(10 + 300 * t, 20 + 100 * t); }), 1},
        {"handwriting wave",
         sampled(1200,
                 [](qreal t) { return QPointF(20 + 660 * t, 40 + 12 * std::sin(t * 60 / 4)); }),
         40},
        {"quarter circle",
         sampled(500,
                 [](qreal t) {
                     return QPointF(50 * std::cos(t * M_PI / 2), 50 * std::sin(t * M_PI / 2));
                 }),
         4},
        {"hairpin",
         sampled(400,
                 [](qreal t) {
                     // The line runs out along y = 0 to x = 100 and comes back along y = 3, making
                     // a sharp turn with a 3-unit jump.
                     return t < 0.5 ? QPointF(100 * t * 2, 0) : QPointF(100 * (2 - t * 2), 3);
                 }),
         12},
        {"two points", {QPointF(5, 5), QPointF(25, 5)}, 1},
    };
    // The same mostCurves bound applies at both tolerances, so it has to hold even at the tighter
    // 0.05.
    for (const qreal tolerance : {0.05, 0.5}) {
        for (const Shape &shape : shapes) {
            QPainterPath path;
            appendFittedCurves(path, shape.points, tolerance);
            const Fitted fit = fitted(path);
            EXPECT_GE(fit.curves, 1) << shape.name;
            EXPECT_LE(fit.curves, shape.mostCurves) << shape.name << " at " << tolerance;
            EXPECT_EQ(fit.start, shape.points.front()) << shape.name;
            EXPECT_EQ(fit.end, shape.points.back()) << shape.name;
            qreal worst = 0;
            for (const QPointF &point : shape.points) {
                worst = std::max(worst, distanceTo(fit.curve, point));
            }
            EXPECT_LE(worst, tolerance) << shape.name;
        }
    }
}

TEST(CurveFitting, GivenTangentsAreWhereTheCurvesStartAndEnd) {
    const auto points = sampled(50, [](qreal t) { return QPointF(100 * t, 30 * t * t); });
    QPainterPath path;
    // The points follow y = 0.3x²/100, whose slope at the end is 0.6, so the given end tangent (1,
    // 0.6) matches the true slope.
    appendFittedCurves(path, points, 0.05, QPointF(1, 0), QPointF(1, 0.6));
    ASSERT_GE(path.elementCount(), 4);
    const QPointF firstHandle = path.elementAt(1);
    // The first handle lies along (1, 0) from the start point (0, 0).
    EXPECT_NEAR(firstHandle.y(), 0, 1e-9); // along (1, 0) from (0, 0)
    EXPECT_GT(firstHandle.x(), 0);
    const QPointF lastHandle = path.elementAt(path.elementCount() - 2);
    // The vector from the last handle to the end point must have the slope of the given end
    // tangent.
    const QPointF back = points.back() - lastHandle;
    EXPECT_NEAR(back.y() / back.x(), 0.6, 1e-9);
}

TEST(CurveFitting, NothingForFewerThanTwoDistinctPoints) {
    for (const std::vector<QPointF> &points :
         {std::vector<QPointF>{}, {QPointF(3, 4)}, {QPointF(3, 4), QPointF(3, 4), QPointF(3, 4)}}) {
        QPainterPath path;
        appendFittedCurves(path, points, 0.05);
        EXPECT_EQ(path.elementCount(), 0) << points.size();
    }
}
