#pragma once

#include "messaging/ChatRecords.h"

#include <QList>

namespace vendara {

// The fixed conversations the chat screens show: the same every time.
namespace ChatSamples {

// Four patients with their last message and unread count, and one conversation about a
// back pain.
QList<nameObject> patients();
QList<messageObject> patientConversation();

// Three colleagues, and a conversation with the first arranging to meet at five.
QList<ChatEntry> colleagues();
QList<ChatEntry> colleagueConversation();
// The name the doctor's own messages carry.
QString doctorDisplayName();

} // namespace ChatSamples

} // namespace vendara
