#pragma once

#include "messaging/ChatRecords.h"

#include <QWidget>

class QLabel;

namespace vendara {

class ImageView;
class Label;

// A colleague in the internal chat's list: picture, name, last message, date and the
// unread badge, picture and badge drawn as circles.
class chatHistoryTVCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 76;
    static inline const QString ReuseIdentifier = QStringLiteral("chatHistoryTVCell");

    explicit chatHistoryTVCell(QWidget *parent = nullptr);

    // `defaultPicture` names the picture of a colleague without one.
    void configure(const ChatEntry &colleague, const QString &defaultPicture);

    ImageView *profileImage;
    QLabel *name;
    Label *lastMsg;
    QLabel *date;
    Label *numberOfMessagesNotSeen;
    QString profilePictureName; // the picture shown
};

} // namespace vendara
