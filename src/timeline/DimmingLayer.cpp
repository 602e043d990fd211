/*
 * Paints a 30% black veil over its area and forwards each mouse release to the tapped callback, if
 * one was given.
 */
#include "timeline/DimmingLayer.h"

#include <QPainter>

namespace vendara {

DimmingLayer::DimmingLayer(std::function<void()> tapped, QWidget *parent)
    : QWidget(parent)
    , m_tapped(std::move(tapped)) {}

void DimmingLayer::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.3));
}

void DimmingLayer::mouseReleaseEvent(QMouseEvent *) {
    if (m_tapped) {
        m_tapped();
    }
}

} // namespace vendara
