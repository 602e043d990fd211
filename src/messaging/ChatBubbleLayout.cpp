/*
 * Sizes a chat bubble from its labels and places it in its row. lineSize measures each label,
 * giving 0 by 0 for empty text so that bubbleSize skips it, and bubbleSize adds the padding.
 * rowHeight and apply both start from bubbleSize, so the height a row asks for matches the
 * geometry that apply sets.
 */
#include "messaging/ChatBubbleLayout.h"

#include <QFontMetrics>
#include <QLabel>

#include <climits>

namespace vendara::ChatBubbleLayout {

namespace {
// Word-wrapped text is measured in the available width with unlimited height. Other text is one
// line high and is capped at maxWidth.
QSize lineSize(const QLabel *line, int maxWidth) {
    const QFontMetrics metrics(line->font());
    if (line->text().isEmpty()) {
        return {0, 0};
    }
    if (line->wordWrap()) {
        return metrics.boundingRect(QRect(0, 0, maxWidth, INT_MAX), Qt::TextWordWrap, line->text())
            .size();
    }
    return {qMin(maxWidth, metrics.horizontalAdvance(line->text()) + 1), metrics.height()};
}

// A text width of at least 40 is kept even in very narrow rows.
int innerWidth(int rowWidth) {
    return qMax(40, maxBubbleWidth(rowWidth) - 2 * InnerPadding);
}
} // namespace

// For example, a 600-wide row allows 408. A 1000-wide row would allow 680, so the cap of 540
// applies.
int maxBubbleWidth(int rowWidth) {
    return qMin(540, int(rowWidth * 0.68));
}

QSize bubbleSize(const QList<QLabel *> &lines, int rowWidth) {
    const int maxInner = innerWidth(rowWidth);
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLabel *line : lines) {
        const QSize size = lineSize(line, maxInner);
        if (size.isEmpty()) {
            continue;
        }
        width = qMax(width, size.width());
        height += size.height();
        ++shown;
    }
    height += qMax(0, shown - 1) * LineSpacing;
    return {width + 2 * InnerPadding, height + 2 * InnerPadding - 4};
}

int rowHeight(const QList<QLabel *> &lines, int rowWidth) {
    return bubbleSize(lines, rowWidth).height() + 2 * RowPadding;
}

void apply(QWidget *bubble, const QList<QLabel *> &lines, Side side, int rowWidth) {
    const QSize size = bubbleSize(lines, rowWidth);
    // Leading bubbles sit 20 from the left edge; trailing ones end 20 from the right edge.
    const int x = side == Side::Leading ? SideMargin : rowWidth - SideMargin - size.width();
    bubble->setGeometry(x, RowPadding, size.width(), size.height());
    const int inner = size.width() - 2 * InnerPadding;
    int y = InnerPadding - 2;
    for (QLabel *line : lines) {
        const QSize lineSz = lineSize(line, innerWidth(rowWidth));
        // Labels with empty text are hidden and take no room, just as they did when the bubble was
        // measured.
        line->setVisible(!lineSz.isEmpty());
        if (lineSz.isEmpty()) {
            continue;
        }
        line->setGeometry(InnerPadding, y, inner, lineSz.height());
        y += lineSz.height() + LineSpacing;
    }
}

} // namespace vendara::ChatBubbleLayout
