/*
 * Paints a rounded fill and uses a QGraphicsDropShadowEffect for the shadow. The effect is kept
 * only while the view does not clip and both the shadow's opacity and its colour's alpha are above
 * zero. The clipping and shadow setters reapply the effect, while the colour and radius setters
 * repaint.
 */
#include "platform/ui/View.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace vendara {

View::View(QWidget *parent)
    : QWidget(parent) {}

void View::setBackgroundColor(const QColor &color) {
    m_background = color;
    update();
}

void View::setCornerRadius(qreal radius) {
    // Negative radii clamp to 0, which gives square corners.
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void View::setClipsToBounds(bool clips) {
    m_clips = clips;
    applyShadow();
}

void View::setShadow(const Shadow &shadow) {
    m_shadow = shadow;
    applyShadow();
}

bool View::drawsShadow() const {
    return !m_clips && m_shadow.opacity > 0 && m_shadow.color.alpha() > 0;
}

void View::applyShadow() {
    if (!drawsShadow()) {
        // Clearing the effect deletes the one the widget held.
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect;
        setGraphicsEffect(effect);
    }
    QColor color = m_shadow.color;
    // The shadow's opacity scales the colour's own alpha, bounded to 0..1: alpha 0.5 with opacity
    // 0.4 gives 0.2.
    color.setAlphaF(qBound<qreal>(0, color.alphaF() * m_shadow.opacity, 1));
    effect->setColor(color);
    effect->setOffset(m_shadow.offset);
    // A layer's shadow radius is about half the width of Qt's blur.
    effect->setBlurRadius(m_shadow.radius * 2);
}

void View::paintEvent(QPaintEvent *) {
    if (m_background.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, m_background);
}

} // namespace vendara
