#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace vendara {

// One patient of the patient chat's list.
struct nameObject {
    std::optional<QString> patientName;
    std::optional<qint64> patientId;
    std::optional<QString> patientProfileImage; // a resource picture name
    std::optional<QString> lastMessageDate;
    std::optional<QString> lastMessage;
    std::optional<qint64> unreadMessageCount;
};

// One message of the patient chat. `senderId` "0" marks the patient's messages, "1" the
// doctor's.
struct messageObject {
    std::optional<QString> senderId;
    std::optional<QString> message;
    std::optional<QString> sentTime;
};

// An entry of the internal chat: a colleague ("name", "image", "message", "count", "date")
// or a message ("message", "isMe", "date", "sender"). A missing key reads as no text.
using ChatEntry = QMap<QString, QString>;

} // namespace vendara
