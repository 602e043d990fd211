/*
 * Fits a dense run of points with as few cubic Béziers as a tolerance allows and appends them to a
 * QPainterPath. appendFittedCurves drops near-duplicate points, moves an empty path to the first
 * point, makes the end tangents unit vectors pointing into the curve and hands the points to a
 * Fitter. Fitter::fit gives each point a chord-length parameter, solves the two handle lengths by
 * least squares and measures the worst squared distance. Within four times the tolerance it
 * retries with up to four Newton reparameterisations; otherwise it splits at the worst point and
 * recurses on both halves, emitting pieces left to right.
 */
#include "platform/ink/CurveFitting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vendara {

namespace {

// Least-squares fitting of one cubic to a run of points at chord-length parameters, refined by
// Newton steps and split at the worst point when it does not fit (Schneider's method).

using Bezier = std::array<QPointF, 4>;

qreal length(const QPointF &v) {
    return std::hypot(v.x(), v.y());
}

QPointF unit(const QPointF &v) {
    // A zero vector gives the null point, which callers test with isNull to fall back on another
    // direction.
    const qreal l = length(v);
    return l > 0 ? v / l : QPointF();
}

qreal dot(const QPointF &a, const QPointF &b) {
    return QPointF::dotProduct(a, b);
}

QPointF at(const Bezier &b, qreal t) {
    const qreal u = 1 - t;
    return u * u * u * b[0] + 3 * u * u * t * b[1] + 3 * u * t * t * b[2] + t * t * t * b[3];
}

QPointF derivative(const Bezier &b, qreal t) {
    const qreal u = 1 - t;
    return 3 * u * u * (b[1] - b[0]) + 6 * u * t * (b[2] - b[1]) + 3 * t * t * (b[3] - b[2]);
}

QPointF secondDerivative(const Bezier &b, qreal t) {
    return 6 * (1 - t) * (b[2] - 2 * b[1] + b[0]) + 6 * t * (b[3] - 2 * b[2] + b[1]);
}

class Fitter {
public:
    Fitter(const std::vector<QPointF> &points, qreal tolerance, QPainterPath &path)
        : m_d(points)
        , m_squaredTolerance(tolerance * tolerance)
        , m_path(path) {}

    // Both tangents are unit vectors pointing into the run; each emitted piece starts at the
    // path's current point, so the left half must be fitted before the right.
    void fit(size_t first, size_t last, QPointF tangent1, QPointF tangent2) {
        const qreal span = length(m_d[last] - m_d[first]);
        if (last - first == 1) {
            // Two points: a straight piece, its handles a third of the way along the tangents.
            const qreal handle = span / 3;
            emit({m_d[first], m_d[first] + tangent1 * handle, m_d[last] + tangent2 * handle,
                  m_d[last]});
            return;
        }
        std::vector<qreal> u = chordLengths(first, last);
        Bezier bezier = generate(first, last, u, tangent1, tangent2);
        size_t split = 0;
        qreal error = maxError(first, last, bezier, u, &split);
        // error is a squared distance, hence the squared tolerance.
        if (error <= m_squaredTolerance) {
            emit(bezier);
            return;
        }
        // Close enough for better parameters to make it fit.
        if (error <= m_squaredTolerance * 16) {
            for (int i = 0; i < 4; ++i) {
                reparameterize(first, last, bezier, u);
                bezier = generate(first, last, u, tangent1, tangent2);
                error = maxError(first, last, bezier, u, &split);
                if (error <= m_squaredTolerance) {
                    emit(bezier);
                    return;
                }
            }
        }
        // Keeps the split an inner index so both halves are shorter and the recursion ends; for
        // first 0 and last 2 it is always 1.
        split = std::clamp(split, first + 1, last - 1);
        // The split's tangent follows the chord between its neighbours; the right half takes its
        // negation so the pieces meet smoothly. Consecutive points are distinct, so the fallback
        // is never null.
        QPointF centre = unit(m_d[split - 1] - m_d[split + 1]);
        if (centre.isNull()) {
            centre = unit(m_d[split - 1] - m_d[split]);
        }
        fit(first, split, tangent1, centre);
        fit(split, last, -centre, tangent2);
    }

private:
    void emit(const Bezier &b) { m_path.cubicTo(b[1], b[2], b[3]); }

    // Parameters from 0 to 1 as the fraction of path length travelled: points at x 0, 1 and 3 give
    // 0, 1/3 and 1. Coinciding points give all zeros.
    std::vector<qreal> chordLengths(size_t first, size_t last) const {
        std::vector<qreal> u(last - first + 1, 0.0);
        for (size_t i = first + 1; i <= last; ++i) {
            u[i - first] = u[i - first - 1] + length(m_d[i] - m_d[i - 1]);
        }
        const qreal total = u.back();
        for (qreal &value : u) {
            value = total > 0 ? value / total : 0;
        }
        return u;
    }

    // The cubic from m_d[first] to m_d[last] along the tangents whose handle lengths put it
    // nearest the points in the least-squares sense.
    Bezier generate(size_t first, size_t last, const std::vector<qreal> &u, const QPointF &tangent1,
                    const QPointF &tangent2) const {
        const QPointF p0 = m_d[first], p3 = m_d[last];
        qreal c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
        for (size_t i = first; i <= last; ++i) {
            const qreal t = u[i - first], s = 1 - t;
            const qreal b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
            const QPointF a1 = tangent1 * b1, a2 = tangent2 * b2;
            c00 += dot(a1, a1);
            c01 += dot(a1, a2);
            c11 += dot(a2, a2);
            // The point minus the part of the curve fixed by the ends, since a handle p0 +
            // alpha1·tangent1 contributes p0·b1 + alpha1·tangent1·b1.
            const QPointF rest = m_d[i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
            x0 += dot(a1, rest);
            x1 += dot(a2, rest);
        }
        // Cramer's rule on the 2×2 normal equations; a near-zero determinant leaves both handles 0
        // for the fallback below.
        const qreal det = c00 * c11 - c01 * c01;
        qreal alpha1 = 0, alpha2 = 0;
        if (std::abs(det) > 1e-12) {
            alpha1 = (x0 * c11 - x1 * c01) / det;
            alpha2 = (c00 * x1 - c01 * x0) / det;
        }
        const qreal span = length(p3 - p0);
        // A negative handle, or one under a millionth of the chord, counts as no solution.
        const qreal least = 1e-6 * span;
        if (alpha1 < least || alpha2 < least) {
            // No usable solution: handles a third of the way along the tangents.
            alpha1 = alpha2 = span / 3;
        }
        return {p0, p0 + tangent1 * alpha1, p3 + tangent2 * alpha2, p3};
    }

    qreal maxError(size_t first, size_t last, const Bezier &b, const std::vector<qreal> &u,
                   size_t *worst) const {
        qreal most = 0;
        *worst = (first + last) / 2;
        for (size_t i = first + 1; i < last; ++i) {
            const QPointF v = at(b, u[i - first]) - m_d[i];
            const qreal squared = dot(v, v);
            if (squared >= most) {
                most = squared;
                *worst = i;
            }
        }
        return most;
    }

    // One Newton step per point towards the parameter of the curve point nearest to it.
    void reparameterize(size_t first, size_t last, const Bezier &b, std::vector<qreal> &u) const {
        for (size_t i = first; i <= last; ++i) {
            qreal &t = u[i - first];
            const QPointF offset = at(b, t) - m_d[i];
            const QPointF d1 = derivative(b, t), d2 = secondDerivative(b, t);
            // Newton's step on (B(t) − p)·B′(t), whose derivative is B′·B′ + (B(t) − p)·B″; a flat
            // denominator leaves t unchanged.
            const qreal denominator = dot(d1, d1) + dot(offset, d2);
            if (std::abs(denominator) > 1e-12) {
                t = std::clamp(t - dot(offset, d1) / denominator, 0.0, 1.0);
            }
        }
    }

    // The points and path are borrowed and must outlive the fitter, which in appendFittedCurves
    // lives for one statement.
    const std::vector<QPointF> &m_d;
    qreal m_squaredTolerance;
    QPainterPath &m_path;
};

} // namespace

void appendFittedCurves(QPainterPath &path, const std::vector<QPointF> &points, qreal tolerance,
                        QPointF startTangent, QPointF endTangent) {
    std::vector<QPointF> distinct;
    distinct.reserve(points.size());
    // With tolerance 0.05, points within 0.00005 of the last kept one are dropped, so no chord or
    // tangent has zero length.
    const qreal closest = tolerance / 1000;
    for (const QPointF &point : points) {
        if (distinct.empty() || length(point - distinct.back()) > closest) {
            distinct.push_back(point);
        }
    }
    if (distinct.size() < 2) {
        return;
    }
    // A path that is not empty is not moved: the first curve starts at its current point.
    if (path.elementCount() == 0) {
        path.moveTo(distinct.front());
    }
    startTangent = unit(startTangent);
    endTangent = unit(endTangent);
    if (startTangent.isNull()) {
        startTangent = unit(distinct[1] - distinct[0]);
    }
    // The end tangent points back into the curve.
    endTangent =
        endTangent.isNull() ? unit(distinct[distinct.size() - 2] - distinct.back()) : -endTangent;
    // The floor keeps the squared tolerance positive; with tolerance 0 every run splits down to
    // two-point pieces, so the recursion still ends.
    Fitter(distinct, std::max<qreal>(tolerance, 1e-9), path)
        .fit(0, distinct.size() - 1, startTangent, endTangent);
}

} // namespace vendara
