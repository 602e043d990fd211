#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace vendara {

// The clock, time zone and locale the calendar pages read dates in: the device's, unless a
// caller fixes them (to show a given week, or a time zone other than the machine's).
struct CalendarContext {
    std::function<QDateTime()> now; // empty: the current instant
    QString timeZone;               // IANA id; empty: the device's
    QString locale;                 // ICU id; empty: the device's

    QDateTime currentInstant() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
    QTimeZone zone() const {
        return timeZone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(timeZone.toUtf8());
    }
};

} // namespace vendara
