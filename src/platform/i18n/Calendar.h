#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace vendara {

// Date arithmetic with ICU in one time zone, on the ISO 8601 calendar: weeks begin on Monday,
// and the first week of a year or a month is the first with at least four of its days.
class Calendar {
public:
    enum class Unit {
        Year,
        Month, // 1 to 12
        Day,   // day of the month
        Hour,  // 0 to 23
        Minute,
        Second,
        Weekday, // 1 Sunday, 2 Monday, ... 7 Saturday
        WeekOfMonth,
        WeekOfYear,
        YearForWeekOfYear,
    };

    // Fields of a date as people write them (month 1 to 12). A field left empty takes its
    // first value (month 1, day 1, 0 hours...). Values out of their range roll over into the
    // next larger field: month 13 is January of the next year, month 0 December of the year
    // before.
    struct Components {
        std::optional<int> year;
        std::optional<int> month;
        std::optional<int> day;
        std::optional<int> hour;
        std::optional<int> minute;
        std::optional<int> second;
    };

    // `timeZone` is an IANA id ("Asia/Kolkata"); empty means the device time zone.
    explicit Calendar(const QString &timeZone = {});
    ~Calendar();
    Calendar(const Calendar &) = delete;
    Calendar &operator=(const Calendar &) = delete;

    QString timeZone() const;

    int component(Unit unit, const QDateTime &date) const;
    // Wall-clock arithmetic: adding days keeps the time of day across a change of UTC offset.
    QDateTime dateByAdding(Unit unit, int amount, const QDateTime &date) const;
    QDateTime date(const Components &components) const;
    int numberOfDaysInMonth(const QDateTime &date) const;
    // Monday 00:00 of the week that holds `date`, in this calendar's time zone.
    QDateTime startOfWeek(const QDateTime &date) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vendara
