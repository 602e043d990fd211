#pragma once

#include <QWidget>

class QLabel;

namespace vendara {

class ImageView;
class Label;
struct nameObject;

// A patient in the patient chat's list: picture, name, date and last message, and the
// unread count as a round badge (hidden when there is nothing unread).
class ChatListCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 76;
    static inline const QString ReuseIdentifier = QStringLiteral("chatListCell");

    explicit ChatListCell(QWidget *parent = nullptr);

    // `defaultPicture` names the picture of a patient without one.
    void configure(const nameObject &patient, const QString &defaultPicture);

    ImageView *profileImageView;
    QLabel *nameLabel;
    QLabel *dateLabel;
    Label *lastMessageLabel;
    Label *unreadCountLabel;
    QString profilePictureName; // the picture shown
};

} // namespace vendara
