/*
 * Draws one colleague in the chat list: the picture at the left, then name and date on a top line
 * over the last message and an unread-count badge. The constructor builds and lays out the widgets
 * once. configure fills them from one chat entry by key, so the same cell can be reused for any
 * colleague.
 */
#include "messaging/chatHistoryTVCell.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>

namespace vendara {

chatHistoryTVCell::chatHistoryTVCell(QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(RowHeight);
    profileImage = new ImageView(this);
    profileImage->setContentMode(ImageView::ContentMode::AspectFill);
    profileImage->setFixedSize(50, 50);
    name = styledLabel(16, QFont::DemiBold, "labelText", this);
    date = styledLabel(13, QFont::Normal, "secondaryText", this);
    lastMsg = new Label(this);
    lastMsg->setFont(Theme::font(14));
    Style::setLook(lastMsg, "secondaryText");
    // An ignored width lets a long last message be cut to the space the badge leaves, instead of
    // widening the row.
    lastMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    numberOfMessagesNotSeen = new Label(this);
    numberOfMessagesNotSeen->setFont(Theme::font(12, QFont::Bold));
    Style::setLook(numberOfMessagesNotSeen, "whiteText");
    numberOfMessagesNotSeen->setAlignment(Qt::AlignCenter);
    numberOfMessagesNotSeen->setBackgroundColor(Theme::tint());
    // The size is fixed, so the badge radius computed below is 11 and the badge is a circle.
    numberOfMessagesNotSeen->setFixedSize(22, 22);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    row->addWidget(profileImage);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(name, 1);
    // The date keeps its natural width and the name takes the rest of the top line.
    top->addWidget(date);
    texts->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(lastMsg, 1);
    bottom->addWidget(numberOfMessagesNotSeen);
    texts->addLayout(bottom);
    texts->addStretch();
    row->addLayout(texts, 1);

    // Picture and badge are circles: half their height as corner radius, the badge clipped.
    profileImage->setCornerRadius(profileImage->height() / 2.0);
    numberOfMessagesNotSeen->setCornerRadius(numberOfMessagesNotSeen->height() / 2.0);
    numberOfMessagesNotSeen->setClipsToBounds(true);
}

void chatHistoryTVCell::configure(const ChatEntry &colleague, const QString &defaultPicture) {
    name->setText(colleague.value(QStringLiteral("name")));
    lastMsg->setText(colleague.value(QStringLiteral("message")));
    numberOfMessagesNotSeen->setText(colleague.value(QStringLiteral("count")));
    date->setText(colleague.value(QStringLiteral("date")));
    // Hidden only for an empty count; a missing key still shows the (empty) badge.
    const auto count = colleague.constFind(QStringLiteral("count"));
    numberOfMessagesNotSeen->setHidden(count != colleague.constEnd() && count->isEmpty());
    const auto image = colleague.constFind(QStringLiteral("image"));
    // An entry without an "image" key uses defaultPicture, which is also passed to the lookup
    // alongside the chosen name.
    profilePictureName = image != colleague.constEnd() ? *image : defaultPicture;
    profileImage->setImage(Assets::image(profilePictureName, defaultPicture));
}

} // namespace vendara
