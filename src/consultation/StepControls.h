#pragma once

// The steps' controls: the shared ones, and the layer under their slide-in panels.
#include "platform/ui/EditMenu.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Stepper.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace vendara {

// A full-size layer over a screen holding a small panel (a menu, a picker): it draws the
// panel's soft shadow, and a tap beside the panel reports `tapped`.
class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    explicit OverlayLayer(QWidget *parent = nullptr);
    // The panel whose shadow is drawn: black at `opacity` x 0.6, blurred over `radius`.
    void setShadowedPanel(QWidget *panel, qreal opacity, qreal radius);
    std::function<void()> tapped;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_panel = nullptr;
    qreal m_opacity = 0.5;
    qreal m_radius = 2;
};

// A soft shadow around a rounded rectangle, as a layer's shadow with that opacity and radius.
void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity,
                     qreal radius);

} // namespace vendara
