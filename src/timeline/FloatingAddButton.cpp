/*
 * Draws the add button's image turned about its centre, and darkens it while pressed. setRotation
 * repaints, so changes to the rotation property show at once, as an animation needs.
 */
#include "timeline/FloatingAddButton.h"

#include "platform/ui/Assets.h"

#include <QPainter>

namespace vendara {

FloatingAddButton::FloatingAddButton(QWidget *parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Add to the timeline"));
}

void FloatingAddButton::setRotation(qreal degrees) {
    m_rotation = degrees;
    update();
}

void FloatingAddButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotating between two translations turns the image about the centre rather than the top-left
    // corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_rotation);
    painter.translate(-width() / 2.0, -height() / 2.0);
    // The image is loaded once and shared by every button.
    static const Image image = Assets::image(QStringLiteral("floatingAddButton"), QString());
    image.draw(painter, QRectF(rect()));
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    }
}

} // namespace vendara
