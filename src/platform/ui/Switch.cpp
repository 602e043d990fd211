/*
 * Paints a pill-shaped switch whose fill and knob follow m_position, which is 0 when off and 1
 * when on. Any change of the checked state starts an animation that moves m_position from where it
 * is now to the new end over 180 ms. setOn without animation stops that animation and jumps
 * straight to the end.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Theme.h"

#include <QPainter>

namespace vendara {

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_knob.setDuration(180);
    m_knob.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_knob, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
}

void Switch::setOn(bool on, bool animated) {
    setChecked(on);
    if (!animated) {
        // setChecked has already started the slide through checkStateSet; stopping it and setting
        // the end position makes the change immediate.
        m_knob.stop();
        m_position = on ? 1.0 : 0.0;
        update();
    }
}

void Switch::checkStateSet() {
    m_knob.stop();
    m_knob.setStartValue(m_position);
    m_knob.setEndValue(isChecked() ? 1.0 : 0.0);
    m_knob.start();
}

void Switch::nextCheckState() {
    QAbstractButton::nextCheckState();
    // checkStateSet is not called for a state set from inside nextCheckState, so a click starts
    // the slide here.
    checkStateSet();
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2.0;
    const QColor off(0xe2, 0xe2, 0xe6);
    const QColor on = Theme::tint();
    QColor fill;
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * m_position,
                 off.greenF() + (on.greenF() - off.greenF()) * m_position,
                 off.blueF() + (on.blueF() - off.blueF()) * m_position);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    // The knob is inset 2 px on each side. With the 51×31 hint, the track is 50×30 and the knob
    // 26, so x runs from 2.5 when off to 22.5 when on.
    const qreal x = track.left() + 2 + (track.width() - knob - 4) * m_position;
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace vendara
