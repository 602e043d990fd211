/*
 * Paints the optional rounded background, then hands rich text, pixmaps and word-wrapped text to
 * QLabel. Otherwise it draws the plain text itself, elided at the right and clipped to the rounded
 * shape when clipping is on. A negative radius is stored as zero.
 */
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace vendara {

Label::Label(QWidget *parent)
    : QLabel(parent) {}

Label::Label(const QString &text, QWidget *parent)
    : QLabel(text, parent) {}

void Label::setBackgroundColor(const QColor &color) {
    m_background = color;
    update();
}

void Label::setCornerRadius(qreal radius) {
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void Label::setClipsToBounds(bool clips) {
    m_clips = clips;
    update();
}

void Label::paintEvent(QPaintEvent *event) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_background.alpha() > 0) {
        painter.fillPath(shape, m_background);
    }
    // Rich text, pictures and movies draw the platform's way, unclipped.
    if (textFormat() == Qt::RichText || !pixmap().isNull() || wordWrap()) {
        // The painter is ended before QLabel opens its own painter on the same widget.
        painter.end();
        QLabel::paintEvent(event);
        return;
    }
    if (m_clips) {
        painter.setClipPath(shape);
    }
    // The margin comes off every side of the contents rect, so elision uses the width the text
    // really has.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.setFont(font());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace vendara
