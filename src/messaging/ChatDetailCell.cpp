/*
 * Builds one chat message cell: a bubble container holding the sender, text and date labels,
 * created in that order. Each time the cell is resized it lays the bubble out with
 * ChatBubbleLayout, and heightForWidth uses the same measurement, so the row height matches the
 * bubble.
 */
#include "messaging/ChatDetailCell.h"

#include "platform/ui/Theme.h"
#include "platform/ui/View.h"

#include <QLabel>

namespace vendara {

ChatDetailCell::ChatDetailCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_identifier(reuseIdentifier) {
    viewContainer = new View(this);
    lblSender = new QLabel(viewContainer);
    lblSender->setFont(Theme::font(12, QFont::DemiBold));
    lblContent = new QLabel(viewContainer);
    lblContent->setFont(Theme::font(15));
    lblContent->setWordWrap(true);
    lblDate = new QLabel(viewContainer);
    lblDate->setFont(Theme::font(11));
    lblDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Only the receive identifier puts the bubble on the leading side; any other identifier puts it on
// the trailing side.
void ChatDetailCell::layoutBubble() {
    ChatBubbleLayout::apply(viewContainer, lines(),
                            m_identifier == ReceiveIdentifier ? ChatBubbleLayout::Side::Leading
                                                              : ChatBubbleLayout::Side::Trailing,
                            width());
}

int ChatDetailCell::heightForWidth(int width) const {
    return ChatBubbleLayout::rowHeight(lines(), width);
}

// The base class handles the event before the bubble is laid out for the new width.
void ChatDetailCell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutBubble();
}

} // namespace vendara
