#pragma once

#include <QDateTime>
#include <QString>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace vendara {

// Qt's values as ICU takes them and back, for the formatters and the calendar.

icu::UnicodeString toIcu(const QString &text);
QString fromIcu(const icu::UnicodeString &text);

// ICU's instants are milliseconds since the epoch as a double.
UDate toUDate(const QDateTime &dateTime);
QDateTime fromUDate(UDate date);

// `id` is an ICU locale id ("en_IN"); empty means the device locale.
icu::Locale toIcuLocale(const QString &id);
// `id` is an IANA time zone id ("Asia/Kolkata"); empty means the device time zone. The caller
// owns the zone (ICU calendars adopt it).
icu::TimeZone *createIcuTimeZone(const QString &id);

// ISO 8601 weeks: they begin on Monday, and a year's or a month's first week is the first with
// at least four of its days.
void setIsoWeeks(icu::Calendar &calendar);

} // namespace vendara
