/*
 * Converts Qt strings, instants, locale ids and time zone ids to ICU's types and back, and sets an
 * ICU calendar to ISO 8601 weeks; the functions share no state.
 */
#include "platform/i18n/IcuConversion.h"

namespace vendara {

icu::UnicodeString toIcu(const QString &text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()),
                              int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

UDate toUDate(const QDateTime &dateTime) {
    return UDate(dateTime.toMSecsSinceEpoch());
}

QDateTime fromUDate(UDate date) {
    // The instant comes back in UTC whatever zone the converted QDateTime had, and the cast drops
    // any fraction of a millisecond.
    return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
}

icu::Locale toIcuLocale(const QString &id) {
    return id.isEmpty() ? icu::Locale::getDefault() : icu::Locale(id.toUtf8().constData());
}

icu::TimeZone *createIcuTimeZone(const QString &id) {
    return id.isEmpty() ? icu::TimeZone::createDefault() : icu::TimeZone::createTimeZone(toIcu(id));
}

void setIsoWeeks(icu::Calendar &calendar) {
    calendar.setFirstDayOfWeek(UCAL_MONDAY);
    calendar.setMinimalDaysInFirstWeek(4);
}

} // namespace vendara
