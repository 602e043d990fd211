/*
 * Builds one fixed-height row of the patient list: a round picture at the left, then the name and
 * date on a top line and the last message and unread badge on a bottom line. The constructor
 * creates and lays out all widgets once, and `configure` refills them from a `nameObject` each
 * time the row is shown or reused. Absent fields read as empty text, an absent picture as
 * `defaultPicture`, and an absent count as zero.
 */
#include "messaging/ChatListCell.h"

#include "messaging/ChatRecords.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>
#include <QLabel>

namespace vendara {

namespace {
// Used as both the badge's height and its minimum width, so a single digit sits in a circle of
// corner radius 11.
constexpr int BadgeHeight = 22;
} // namespace

ChatListCell::ChatListCell(QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(RowHeight);
    profileImageView = new ImageView(this);
    profileImageView->setContentMode(ImageView::ContentMode::AspectFill);
    profileImageView->setFixedSize(50, 50);
    // Reads the height only after `setFixedSize`, so the radius is 50 / 2 = 25 and the picture is
    // clipped to a circle.
    profileImageView->setCornerRadius(profileImageView->height() / 2.0);
    nameLabel = styledLabel(16, QFont::DemiBold, "labelText", this);
    dateLabel = styledLabel(13, QFont::Normal, "secondaryText", this);
    lastMessageLabel = new Label(this);
    lastMessageLabel->setFont(Theme::font(14));
    Style::setLook(lastMessageLabel, "secondaryText");
    // An ignored horizontal hint stops a long message from widening the row; the label only gets
    // the width that its stretch of 1 leaves beside the badge.
    lastMessageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    unreadCountLabel = new Label(this);
    unreadCountLabel->setFont(Theme::font(12, QFont::Bold));
    Style::setLook(unreadCountLabel, "whiteText");
    unreadCountLabel->setAlignment(Qt::AlignCenter);
    unreadCountLabel->setBackgroundColor(Theme::tint());
    unreadCountLabel->setFixedHeight(BadgeHeight);
    unreadCountLabel->setMinimumWidth(BadgeHeight);
    // The radius is read after `setFixedHeight`, so it is 22 / 2 = 11, and clipping keeps the
    // background inside the rounded edge.
    unreadCountLabel->setCornerRadius(unreadCountLabel->height() / 2.0);
    unreadCountLabel->setClipsToBounds(true);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    row->addWidget(profileImageView);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // This stretch and the one after the bottom line share the spare height equally, centring the
    // two text lines within the 76-pixel row.
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    // A stretch of 1 on the name pushes the date to the row's right end.
    top->addWidget(nameLabel, 1);
    top->addWidget(dateLabel);
    texts->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(lastMessageLabel, 1);
    bottom->addWidget(unreadCountLabel);
    texts->addLayout(bottom);
    texts->addStretch();
    row->addLayout(texts, 1);
}

void ChatListCell::configure(const nameObject &patient, const QString &defaultPicture) {
    // Records the name actually requested, and `defaultPicture` is passed again to `Assets::image`
    // along with it.
    profilePictureName = patient.patientProfileImage.value_or(defaultPicture);
    profileImageView->setImage(Assets::image(profilePictureName, defaultPicture));
    nameLabel->setText(patient.patientName.value_or(QString()));
    dateLabel->setText(patient.lastMessageDate.value_or(QString()));
    lastMessageLabel->setText(patient.lastMessage.value_or(QString()));
    const qint64 unread = patient.unreadMessageCount.value_or(0);
    // A zero count and an absent count both hide the badge.
    unreadCountLabel->setHidden(unread == 0);
    // The text is set before the width is measured. With a text that measures 16 pixels, the width
    // is max(22, 16 + 12) = 28; with empty text it stays 22.
    unreadCountLabel->setText(unread == 0 ? QString() : QString::number(unread));
    // A count of two digits or more makes a pill of the circle.
    unreadCountLabel->setFixedWidth(
        qMax(BadgeHeight,
             unreadCountLabel->fontMetrics().horizontalAdvance(unreadCountLabel->text()) + 12));
}

} // namespace vendara
