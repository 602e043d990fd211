#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace vendara {

// The clock, time zone and locale the chat screens date messages in: the device's, unless a
// caller fixes them.
struct MessagingContext {
    std::function<QDateTime()> now; // empty: the current instant
    QString timeZone;               // IANA id; empty: the device's
    QString locale;                 // ICU id; empty: the device's

    QDateTime currentInstant() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
};

} // namespace vendara
