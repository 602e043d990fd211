#include "platform/i18n/Calendar.h"

#include <gtest/gtest.h>

using namespace vendara;

namespace {
QDateTime utc(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}
} // namespace

TEST(Calendar, StartOfWeekIsMondayMidnightInTheCalendarsZone) {
    struct Case {
        const char *zone;
        QDateTime when;
        QDateTime monday; // 00:00 local, as UTC
    };
    const Case cases[] = {
        {"UTC", utc(2019, 10, 23, 15), utc(2019, 10, 21)},
        // Sunday evening is still the week that began six days before.
        {"UTC", utc(2019, 10, 27, 23, 59), utc(2019, 10, 21)},
        {"Asia/Kolkata", utc(2019, 10, 27, 20), utc(2019, 10, 27, 18, 30)},
        {"Asia/Kolkata", utc(2019, 10, 23, 6), utc(2019, 10, 20, 18, 30)},
        // West of GMT, Monday 00:00 GMT is Sunday evening: still the week before.
        {"America/New_York", utc(2019, 10, 28, 0), utc(2019, 10, 21, 4)},
        {"America/New_York", utc(2019, 10, 28, 4), utc(2019, 10, 28, 4)},
        // The week of a change to winter time starts at summer-time midnight.
        {"Europe/Berlin", utc(2019, 10, 30, 12), utc(2019, 10, 27, 23)},
        {"Europe/Berlin", utc(2019, 10, 26, 12), utc(2019, 10, 20, 22)},
        // ISO week 53 of 2020 runs into January 2021.
        {"UTC", utc(2021, 1, 3, 12), utc(2020, 12, 28)},
        {"Pacific/Auckland", utc(2019, 10, 20, 12), utc(2019, 10, 20, 11)},
    };
    for (const Case &c : cases) {
        Calendar calendar(QString::fromLatin1(c.zone));
        EXPECT_EQ(calendar.startOfWeek(c.when), c.monday)
            << c.zone << " " << c.when.toString(Qt::ISODate).toStdString();
    }
}

TEST(Calendar, ComponentsFollowIsoWeeksInTheZone) {
    Calendar kolkata(QStringLiteral("Asia/Kolkata"));
    const QDateTime monday = utc(2019, 10, 20, 18, 30); // Monday 21 October, 00:00 local
    EXPECT_EQ(kolkata.component(Calendar::Unit::Day, monday), 21);
    EXPECT_EQ(kolkata.component(Calendar::Unit::Month, monday), 10);
    EXPECT_EQ(kolkata.component(Calendar::Unit::Year, monday), 2019);
    EXPECT_EQ(kolkata.component(Calendar::Unit::Weekday, monday), 2);
    EXPECT_EQ(kolkata.component(Calendar::Unit::Hour, monday), 0);
    // October 2019 starts on a Tuesday: its first week holds six of its days.
    EXPECT_EQ(kolkata.component(Calendar::Unit::WeekOfMonth, monday), 4);
    EXPECT_EQ(kolkata.component(Calendar::Unit::WeekOfMonth, utc(2019, 10, 1, 12)), 1);
    // December 2019 starts on a Sunday: the 1st belongs to the last week of November.
    Calendar gmt(QStringLiteral("UTC"));
    EXPECT_EQ(gmt.component(Calendar::Unit::WeekOfMonth, utc(2019, 12, 1, 12)), 0);
    EXPECT_EQ(gmt.component(Calendar::Unit::WeekOfMonth, utc(2019, 12, 2, 12)), 1);
    EXPECT_EQ(gmt.component(Calendar::Unit::WeekOfYear, utc(2021, 1, 3)), 53);
    EXPECT_EQ(gmt.component(Calendar::Unit::YearForWeekOfYear, utc(2021, 1, 3)), 2020);
}

TEST(Calendar, ArithmeticKeepsTheWallClockAndRollsMonthsOver) {
    Calendar berlin(QStringLiteral("Europe/Berlin"));
    // Seven days from Monday 00:00 summer time is Monday 00:00 winter time: 169 hours later.
    const QDateTime summer = utc(2019, 10, 20, 22);
    EXPECT_EQ(berlin.dateByAdding(Calendar::Unit::Day, 7, summer), utc(2019, 10, 27, 23));
    EXPECT_EQ(berlin.dateByAdding(Calendar::Unit::Day, -6, utc(2019, 10, 27, 23)),
              utc(2019, 10, 21, 22));

    Calendar gmt(QStringLiteral("UTC"));
    struct Case {
        Calendar::Components components;
        QDateTime expected;
    };
    const Case cases[] = {
        {{2019, 10, 5, 9, 30, {}}, utc(2019, 10, 5, 9, 30)},
        {{2019, 13, 1, 0, 0, {}}, utc(2020, 1, 1)},
        {{2020, 0, 1, 0, 0, {}}, utc(2019, 12, 1)},
        {{2020, -1, 15, 0, 0, {}}, utc(2019, 11, 15)},
        {{2021, 2, {}, {}, {}, {}}, utc(2021, 2, 1)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gmt.date(c.components), c.expected) << c.expected.toString().toStdString();
    }
    EXPECT_EQ(gmt.numberOfDaysInMonth(utc(2020, 2, 10)), 29);
    EXPECT_EQ(gmt.numberOfDaysInMonth(utc(2021, 2, 10)), 28);
    EXPECT_EQ(gmt.numberOfDaysInMonth(utc(2019, 10, 31, 23)), 31);
    // The month is the zone's: 31 October 23:00 GMT is already November in Kolkata.
    EXPECT_EQ(Calendar(QStringLiteral("Asia/Kolkata")).numberOfDaysInMonth(utc(2019, 10, 31, 23)),
              30);
}
