/*
 * Draws one patient-chat message as a rounded, shadowed bubble whose colours and side are fixed at
 * construction by the reuse identifier. A cell is therefore only reused for the same identifier.
 * `configure` sets the texts and hands the layout to `ChatBubbleLayout`, and `resizeEvent` repeats
 * that step whenever the width changes. `heightForWidth` lets the table size each row from its
 * text.
 */
#include "messaging/MessageCell.h"

#include "messaging/ChatBubbleLayout.h"
#include "messaging/ChatRecords.h"
#include "platform/ui/Theme.h"
#include "platform/ui/View.h"
#include "views/StyledLabel.h"

#include <QLabel>

namespace vendara {

MessageCell::MessageCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_identifier(reuseIdentifier) {
    // Any identifier other than `SenderIdentifier` gets the doctor's look.
    const bool fromPatient = reuseIdentifier == SenderIdentifier;
    backgroundColorView = new View(this);
    backgroundColorView->setBackgroundColor(fromPatient ? QColor(Qt::white) : Theme::tint());
    backgroundColorView->setCornerRadius(14);
    // A soft edge all round lifts the bubble off the conversation's grey.
    View::Shadow shadow;
    shadow.color = QColor(0, 0, 0);
    shadow.opacity = 0.5;
    shadow.offset = QPointF(0, 0);
    shadow.radius = 2.0;
    backgroundColorView->setShadow(shadow);
    // Clipping is off so the shadow, drawn outside the bubble's bounds, is not cut away.
    backgroundColorView->setClipsToBounds(false);

    messageLabel = styledLabel(15, QFont::Normal, fromPatient ? "labelText" : "whiteText",
                               backgroundColorView);
    messageLabel->setWordWrap(true);
    timeLabel = styledLabel(11, QFont::Normal, fromPatient ? "secondaryText" : "outgoingTimeText",
                            backgroundColorView);
    timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MessageCell::configure(const messageObject &message) {
    messageLabel->setText(message.message.value_or(QString()));
    timeLabel->setText(message.sentTime.value_or(QString()));
    // The width may change after this call; `resizeEvent` lays the bubble out again for the new
    // width.
    ChatBubbleLayout::apply(backgroundColorView, {messageLabel, timeLabel}, side(), width());
}

ChatBubbleLayout::Side MessageCell::side() const {
    return m_identifier == SenderIdentifier ? ChatBubbleLayout::Side::Leading
                                            : ChatBubbleLayout::Side::Trailing;
}

int MessageCell::heightForWidth(int width) const {
    // The height depends only on the labels and the width, not on which side the bubble sits.
    return ChatBubbleLayout::rowHeight({messageLabel, timeLabel}, width);
}

void MessageCell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    ChatBubbleLayout::apply(backgroundColorView, {messageLabel, timeLabel}, side(), width());
}

} // namespace vendara
