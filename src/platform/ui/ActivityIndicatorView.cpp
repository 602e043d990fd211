/*
 * A spinner widget: a timer advances a step about twelve times a second, and each repaint draws
 * twelve spokes that fade with their distance behind the current step, so the opaque spoke seems
 * to circle about once a second. startAnimating and stopAnimating drive both the timer and the
 * widget's visibility. setScale resizes the widget about the centre of its natural frame.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <QPainter>
#include <QtMath>

namespace vendara {

namespace {
constexpr int Spokes = 12;
}

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style) {
    // Clicks pass through to whatever lies beneath the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(naturalSide(), naturalSide());
    // Integer division gives 83 ms, so one turn takes 996 ms.
    m_timer.setInterval(1000 / Spokes);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Spokes;
        update();
    });
}

void ActivityIndicatorView::setColor(const QColor &color) {
    m_color = color;
    update();
}

void ActivityIndicatorView::setScale(qreal scale, const QPoint &naturalTopLeft) {
    m_scale = scale;
    const qreal side = naturalSide() * scale;
    const QPointF centre = QPointF(naturalTopLeft) + QPointF(naturalSide(), naturalSide()) / 2.0;
    // Example: a medium spinner (20) at (100, 100) with scale 2 has centre (110, 110) and side 40,
    // giving geometry (90, 90, 40, 40).
    setGeometry(QRectF(centre - QPointF(side, side) / 2.0, QSizeF(side, side)).toAlignedRect());
}

void ActivityIndicatorView::startAnimating() {
    m_timer.start();
    show();
}

void ActivityIndicatorView::stopAnimating() {
    m_timer.stop();
    hide();
}

QSize ActivityIndicatorView::sizeHint() const {
    const int side = qRound(naturalSide() * m_scale);
    return {side, side};
}

void ActivityIndicatorView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    QPen pen(m_color, side * 0.085, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < Spokes; ++i) {
        // The leading spoke is opaque, the ones behind it fade out.
        const int age = (m_step - i + Spokes) % Spokes;
        QColor color = m_color;
        color.setAlphaF(qMax(0.15, 1.0 - age / qreal(Spokes)));
        pen.setColor(color);
        painter.setPen(pen);
        const qreal angle = 2 * M_PI * i / Spokes;
        const QPointF direction(qSin(angle), -qCos(angle));
        // The outer end is pulled in by half the pen width so that the round cap stays inside the
        // widget.
        painter.drawLine(direction * inner, direction * (outer - pen.widthF() / 2));
    }
}

} // namespace vendara
