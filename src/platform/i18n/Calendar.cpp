/*
 * Wraps one ICU GregorianCalendar set to a time zone, with setIsoWeeks applied and lenient fields.
 * Each operation first loads the instant it works on into the shared calendar, or clears it and
 * sets fields, then reads fields or the resolved time back. Because every call changes that one
 * object, even the const methods are not safe to call from two threads at once.
 */
#include "platform/i18n/Calendar.h"

#include "platform/i18n/IcuConversion.h"

#include <unicode/gregocal.h>

namespace vendara {

struct Calendar::Impl {
    // ICU calendars hold the instant they work on; every operation sets it first.
    std::unique_ptr<icu::GregorianCalendar> calendar;
};

namespace {
// Maps each unit to the ICU field it reads or adds to.
UCalendarDateFields field(Calendar::Unit unit) {
    switch (unit) {
    case Calendar::Unit::Year:
        return UCAL_YEAR;
    case Calendar::Unit::Month:
        // ICU months run from 0 to 11; component() and date() shift by one.
        return UCAL_MONTH;
    case Calendar::Unit::Day:
        return UCAL_DATE;
    case Calendar::Unit::Hour:
        return UCAL_HOUR_OF_DAY;
    case Calendar::Unit::Minute:
        return UCAL_MINUTE;
    case Calendar::Unit::Second:
        return UCAL_SECOND;
    case Calendar::Unit::Weekday:
        return UCAL_DAY_OF_WEEK;
    case Calendar::Unit::WeekOfMonth:
        return UCAL_WEEK_OF_MONTH;
    case Calendar::Unit::WeekOfYear:
        return UCAL_WEEK_OF_YEAR;
    case Calendar::Unit::YearForWeekOfYear:
        return UCAL_YEAR_WOY;
    }
    // Reached only for a value outside the enum; it falls back to the day of the month.
    return UCAL_DATE;
}
} // namespace

Calendar::Calendar(const QString &timeZone)
    : m_impl(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    m_impl->calendar =
        std::make_unique<icu::GregorianCalendar>(createIcuTimeZone(timeZone), status);
    if (U_FAILURE(status)) {
        // Only an out-of-memory ICU fails here; a plain calendar in UTC still works.
        status = U_ZERO_ERROR;
        m_impl->calendar =
            std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    }
    setIsoWeeks(*m_impl->calendar);
    // Lenient mode lets out-of-range values roll over, so month 13 of 2024 resolves to January
    // 2025.
    m_impl->calendar->setLenient(true);
}

Calendar::~Calendar() = default;

QString Calendar::timeZone() const {
    icu::UnicodeString id;
    m_impl->calendar->getTimeZone().getID(id);
    return fromIcu(id);
}

int Calendar::component(Unit unit, const QDateTime &date) const {
    icu::GregorianCalendar &calendar = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toUDate(date), status);
    const int value = calendar.get(field(unit), status);
    // ICU's July is 6, which this returns as 7.
    return unit == Unit::Month ? value + 1 : value;
}

QDateTime Calendar::dateByAdding(Unit unit, int amount, const QDateTime &date) const {
    icu::GregorianCalendar &calendar = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toUDate(date), status);
    // ICU's add() keeps the day in range: adding one month to 31 January 2023 gives 28 February
    // 2023.
    calendar.add(field(unit), amount, status);
    const UDate result = calendar.getTime(status);
    return U_FAILURE(status) ? QDateTime() : fromUDate(result);
}

QDateTime Calendar::date(const Components &components) const {
    icu::GregorianCalendar &calendar = *m_impl->calendar;
    // clear() drops the instant and every field, so fields left over from an earlier call cannot
    // take part in the result.
    calendar.clear();
    calendar.set(UCAL_YEAR, components.year.value_or(1));
    // The default month 1 becomes ICU's 0, January; month 0 becomes -1, December of the year
    // before.
    calendar.set(UCAL_MONTH, components.month.value_or(1) - 1);
    calendar.set(UCAL_DATE, components.day.value_or(1));
    calendar.set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
    calendar.set(UCAL_MINUTE, components.minute.value_or(0));
    calendar.set(UCAL_SECOND, components.second.value_or(0));
    UErrorCode status = U_ZERO_ERROR;
    const UDate result = calendar.getTime(status);
    return U_FAILURE(status) ? QDateTime() : fromUDate(result);
}

int Calendar::numberOfDaysInMonth(const QDateTime &date) const {
    icu::GregorianCalendar &calendar = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toUDate(date), status);
    // The largest day the month that holds `date` really has: 29 for February 2024, 28 for
    // February 2023.
    return calendar.getActualMaximum(UCAL_DATE, status);
}

QDateTime Calendar::startOfWeek(const QDateTime &date) const {
    icu::GregorianCalendar &calendar = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toUDate(date), status);
    // The week-based year can differ from the calendar year: Friday 1 January 2021 falls in week
    // 53 of 2020.
    const int yearForWeek = calendar.get(UCAL_YEAR_WOY, status);
    const int week = calendar.get(UCAL_WEEK_OF_YEAR, status);
    // The week's fields resolve to its Monday at midnight in this time zone.
    calendar.clear();
    calendar.set(UCAL_YEAR_WOY, yearForWeek);
    calendar.set(UCAL_WEEK_OF_YEAR, week);
    // For that date, week 53 of 2020 and Monday resolve to 28 December 2020 at 00:00.
    calendar.set(UCAL_DAY_OF_WEEK, UCAL_MONDAY);
    const UDate result = calendar.getTime(status);
    return U_FAILURE(status) ? QDateTime() : fromUDate(result);
}

} // namespace vendara
