/*
 * Insets a label's text by the class's constants. sizeHint and minimumSizeHint add the insets to
 * QLabel's own hints, and paintEvent draws the text itself inside the inset rectangle in place of
 * QLabel's painting.
 */
#include "views/PaddingLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace vendara {

PaddingLabel::PaddingLabel(QWidget *parent)
    : QLabel(parent) {}

PaddingLabel::PaddingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {}

QRect PaddingLabel::textRect(const QRect &bounds) {
    // For example, bounds 0,0 100×30 give 0,5 100×20.
    return QRect(bounds.x() + leftInset, bounds.y() + topInset,
                 bounds.width() - (leftInset + rightInset),
                 bounds.height() - (topInset + bottomInset));
}

QSize PaddingLabel::intrinsicSize(const QSize &textSize) {
    // For example, text of 80×20 gives 80×30.
    return textSize + QSize(leftInset + rightInset, topInset + bottomInset);
}

QSize PaddingLabel::sizeHint() const {
    return intrinsicSize(QLabel::sizeHint());
}

QSize PaddingLabel::minimumSizeHint() const {
    return intrinsicSize(QLabel::minimumSizeHint());
}

void PaddingLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // Keeps the label's alignment and word wrap; drawItemText draws text() as plain text in the
    // colour of the foreground role.
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    style()->drawItemText(&painter, textRect(contentsRect()), flags, option.palette, isEnabled(),
                          text(), foregroundRole());
}

} // namespace vendara
