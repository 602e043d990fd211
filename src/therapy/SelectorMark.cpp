/*
 * Draws a thin tinted selection bar and moves it vertically to a new top, either at once or over
 * 500 ms with a critically damped spring easing. setSelectorTopConstraint records the target and
 * stops any running move. When animated, it runs from the current y to the target. Each animated
 * value goes through place, which rounds it and keeps x unchanged.
 */
#include "therapy/SelectorMark.h"

#include "platform/ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace vendara {

namespace {
constexpr int DurationMs = 500;
constexpr int MarkWidth = 4;
} // namespace

// At t = 0.5 the curve gives 1 - (1 + 9 * 0.5) * e^-5 ≈ 1 - 5.5 * 0.0067 ≈ 0.963. The mark has
// nearly arrived halfway through.
qreal criticallyDampedSpring(qreal t) {
    // x(t) = 1 - (1 + (w - v0) t) e^(-w t); w chosen so that the spring settles within the
    // duration, v0 the initial velocity in distances per duration.
    constexpr qreal w = 10.0;
    constexpr qreal v0 = 1.0;
    // The formula only nears 1 (about 0.9995 at t = 1), so clamping makes the move end exactly on
    // the target.
    if (t >= 1.0) {
        return 1.0;
    }
    return 1.0 - (1.0 + (w - v0) * t) * std::exp(-w * t);
}

SelectorMark::SelectorMark(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation.setDuration(DurationMs);
    QEasingCurve curve;
    curve.setCustomType(criticallyDampedSpring);
    m_animation.setEasingCurve(curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { place(value.toReal()); });
}

void SelectorMark::setSelectorTopConstraint(qreal top, bool animated) {
    // The start is read before stopping the animation, so an interrupted move continues from where
    // the mark is now instead of jumping.
    const qreal from = y();
    m_top = top;
    m_animation.stop();
    if (!animated) {
        place(top);
        return;
    }
    m_animation.setStartValue(from);
    m_animation.setEndValue(top);
    m_animation.start();
}

void SelectorMark::place(qreal top) {
    // Rounds to the nearest whole pixel, e.g. 12.5 becomes 13.
    move(x(), int(std::lround(top)));
}

void SelectorMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::tint());
    // The bar is at most 4 pixels wide, however wide the widget is.
    painter.drawRoundedRect(QRectF(0, 0, qMin(width(), MarkWidth), height()), 2, 2);
}

} // namespace vendara
