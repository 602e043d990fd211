/*
 * Supplies the layer placed over a screen while a small panel is open, plus the routine that draws
 * that panel's shadow. OverlayLayer accepts every press and release on its area, so nothing
 * beneath it gets them. It calls `tapped` when a release lands inside it. While the panel set by
 * setShadowedPanel is visible, it paints that panel's shadow through paintSoftShadow with a corner
 * radius of 5.
 */
#include "consultation/StepControls.h"

#include <QMouseEvent>
#include <QPainter>

namespace vendara {

OverlayLayer::OverlayLayer(QWidget *parent)
    : QWidget(parent) {}

void OverlayLayer::setShadowedPanel(QWidget *panel, qreal opacity, qreal radius) {
    m_panel = panel;
    m_opacity = opacity;
    m_radius = radius;
}

void OverlayLayer::paintEvent(QPaintEvent *) {
    if (!m_panel || !m_panel->isVisible()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow follows the panel's geometry, which is taken in the panel's parent's coordinates.
    paintSoftShadow(painter, m_panel->geometry(), 5, m_opacity, m_radius);
}

void OverlayLayer::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // `tapped` may be empty, and a release dragged outside the layer reports nothing.
    if (tapped && rect().contains(event->position().toPoint())) {
        tapped();
    }
}

void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity,
                     qreal radius) {
    // Rings of falling alpha approximate the blur; their sum is the shadow's opacity.
    const int rings = qMax(2, qRound(radius * 3));
    const qreal total = 0.6 * opacity;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = rings; i >= 1; --i) {
        // Weights grow linearly inward and sum to 1. With radius 2 there are 6 rings: the
        // outermost (i = 6) gets 2/42 of the total and the innermost (i = 1) gets 12/42. The outer
        // rings are drawn first, and qBound keeps every ring at least faintly visible.
        const qreal weight = 2.0 * (rings - i + 1) / (rings * (rings + 1.0));
        painter.setBrush(QColor(0, 0, 0, qBound(1, int(255 * total * weight), 255)));
        painter.drawRoundedRect(rect.adjusted(-i, -i, i, i), cornerRadius + i, cornerRadius + i);
    }
    painter.restore();
}

} // namespace vendara
