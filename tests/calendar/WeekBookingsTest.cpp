/*
 * Checks the calendar rules behind the week page. It covers where a booking's start lands in the
 * Monday-to-Saturday grid of 26 slots, how long a week or a month grid lasts in a given zone, how
 * many names a cell shows, and how a booking is named. Each case builds a wall-clock time in a
 * named IANA zone, turns it into UTC, and expects the code under test to read it back through the
 * same zone. The clock changes in Berlin and Cairo therefore prove that the wall clock decides,
 * not a fixed count of hours. WeekBookings is checked end to end: setAppointments fills the cells,
 * and at(row, column) and dayCount(column) read them back.
 */
#include "calendar/WeekBookings.h"
#include "CalendarTestSupport.h"
#include "calendar/DayCounts.h"

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// Turns an IANA id into a QTimeZone. The same id both builds a case's wall-clock start and tells
// the code under test how to read it.
QTimeZone zoneOf(const char *id) {
    return QTimeZone(QByteArray(id));
}

// A shared appointment with only its start and first name set, which are all that placement and
// ordering read in these tests.
CloudAppointmentDataRef appointmentAt(const QDateTime &start, const QString &name) {
    auto appointment = std::make_shared<CloudAppointmentData>();
    appointment->appointmentDate = start;
    appointment->patientFirstName = name;
    return appointment;
}
} // namespace

// As these cases show, the rows run in quarter hours from 08:30 to 12:00 (rows 1 to 14) and from
// 14:00 to 17:00 (rows 15 to 26), so 11:59 is row 14 and 14:00 is row 15. A midday time goes to
// row 14 before 13:00 and to row 15 from 13:00. Earlier times go to row 1 and later ones to row
// 26, each with outOfHours set.
TEST(WeekBookings, AStartGoesToTheSlotThatHoldsItOrTheNearestOfItsDay) {
    struct Case {
        const char *zone;
        QDate monday;
        QDate day;
        int hour;
        int minute;
        std::optional<SlotPlacement> expected; // column 1 Monday..6 Saturday, row 1..26
    };
    const QDate october(2019, 10, 21);
    // Cairo moved its clocks from 00:00 to 01:00 on Friday 28 April 2023.
    const QDate cairo(2023, 4, 24);
    // An in-hours row is one plus the quarter hours since 08:30, or 15 plus those since 14:00.
    // Cairo's Saturday 10:00 gives 1 + 90/15 = 7, and 16:45 gives 15 + 165/15 = 26.
    const Case cases[] = {
        // In the slots: east and west of GMT read the same wall clock.
        {"Asia/Kolkata", october, {2019, 10, 21}, 8, 30, SlotPlacement{1, 1, false}},
        {"Asia/Kolkata", october, {2019, 10, 21}, 8, 44, SlotPlacement{1, 1, false}},
        {"Asia/Kolkata", october, {2019, 10, 21}, 8, 45, SlotPlacement{1, 2, false}},
        {"America/Los_Angeles", october, {2019, 10, 23}, 11, 59, SlotPlacement{3, 14, false}},
        {"America/Los_Angeles", october, {2019, 10, 23}, 14, 0, SlotPlacement{3, 15, false}},
        {"Pacific/Auckland", october, {2019, 10, 26}, 16, 45, SlotPlacement{6, 26, false}},
        // Out of hours: the nearest slot of the day, marked.
        {"Asia/Kolkata", october, {2019, 10, 22}, 7, 15, SlotPlacement{2, 1, true}},
        {"Asia/Kolkata", october, {2019, 10, 22}, 0, 0, SlotPlacement{2, 1, true}},
        {"Asia/Kolkata", october, {2019, 10, 22}, 12, 0, SlotPlacement{2, 14, true}},
        {"Asia/Kolkata", october, {2019, 10, 22}, 12, 59, SlotPlacement{2, 14, true}},
        {"Asia/Kolkata", october, {2019, 10, 22}, 13, 0, SlotPlacement{2, 15, true}},
        {"America/New_York", october, {2019, 10, 24}, 17, 0, SlotPlacement{4, 26, true}},
        {"America/New_York", october, {2019, 10, 24}, 23, 59, SlotPlacement{4, 26, true}},
        // No Sunday column: Sunday goes to Saturday's last slot.
        {"America/New_York", october, {2019, 10, 27}, 10, 0, SlotPlacement{6, 26, true}},
        // Outside the week.
        {"America/New_York", october, {2019, 10, 20}, 10, 0, std::nullopt},
        {"America/New_York", october, {2019, 10, 28}, 9, 0, std::nullopt},
        // A clock change inside the week: the wall clock decides, before and after.
        {"Africa/Cairo", cairo, {2023, 4, 27}, 16, 45, SlotPlacement{4, 26, false}},
        {"Africa/Cairo", cairo, {2023, 4, 28}, 8, 30, SlotPlacement{5, 1, false}},
        {"Africa/Cairo", cairo, {2023, 4, 28}, 1, 0, SlotPlacement{5, 1, true}},
        {"Africa/Cairo", cairo, {2023, 4, 29}, 10, 0, SlotPlacement{6, 7, false}},
    };
    for (const Case &c : cases) {
        // The wall-clock start becomes a UTC instant, so placeInWeek has to convert it back
        // through the zone it is given. Reading it in the wrong zone shows up as a shifted row or
        // day.
        const QDateTime start = QDateTime(c.day, QTime(c.hour, c.minute), zoneOf(c.zone)).toUTC();
        // Labels any failure below with the case's zone and wall time, since the loop gives no
        // case number.
        SCOPED_TRACE(QStringLiteral("%1 %2 %3:%4")
                         .arg(QString::fromLatin1(c.zone), c.day.toString(Qt::ISODate))
                         .arg(c.hour)
                         .arg(c.minute)
                         .toStdString());
        const std::optional<SlotPlacement> placed = placeInWeek(start, c.monday, zoneOf(c.zone));
        // ASSERT ends the whole test on a mismatch, so expected is never dereferenced when it is
        // empty.
        ASSERT_EQ(placed.has_value(), c.expected.has_value());
        if (placed) {
            EXPECT_EQ(placed->column, c.expected->column);
            EXPECT_EQ(placed->row, c.expected->row);
            EXPECT_EQ(placed->outOfHours, c.expected->outOfHours);
        }
    }
}

// New York is at UTC-4 in late October, so its Monday 00:00 is 04:00 UTC. Kolkata is at UTC+5:30,
// which puts its Monday 00:00 at 18:30 UTC the day before.
TEST(WeekBookings, TheWeekRunsFromMondayToMondayInTheDevicesZone) {
    // West of GMT Monday 00:00 is still Sunday in GMT; east it is the Sunday evening before.
    EXPECT_EQ(weekRange({2019, 10, 21}, zoneOf("America/New_York")).start,
              QDateTime(QDate(2019, 10, 21), QTime(4, 0), Qt::UTC));
    EXPECT_EQ(weekRange({2019, 10, 21}, zoneOf("Asia/Kolkata")).start,
              QDateTime(QDate(2019, 10, 20), QTime(18, 30), Qt::UTC));
    // Berlin left summer time on Sunday 27 October 2024: that week is 169 hours long.
    const DayRange berlin = weekRange({2024, 10, 21}, zoneOf("Europe/Berlin"));
    // Seven days of 24 hours would be 168. The hour repeated when the clocks went back makes 169,
    // so the end is local midnight and not start plus a fixed span.
    EXPECT_EQ(berlin.start.secsTo(berlin.end), 169 * 3600);
    // Cairo's Friday 28 April 2023 began at 01:00: that week is 167 hours long.
    const DayRange cairo = weekRange({2023, 4, 24}, zoneOf("Africa/Cairo"));
    // The skipped midnight hour takes one away from 168.
    EXPECT_EQ(cairo.start.secsTo(cairo.end), 167 * 3600);
}

// cellNames(count) gives how many names to show and how many to sum up as more. Up to three
// bookings all show; from four on, only two show and the rest are counted, so 5 gives {2, 3} and
// 40 gives {2, 38}.
TEST(WeekBookings, ACellShowsThreeNamesOrTwoAndHowManyMore) {
    const std::pair<int, CellNames> cases[] = {{0, {0, 0}}, {1, {1, 0}}, {3, {3, 0}},
                                               {4, {2, 2}}, {5, {2, 3}}, {40, {2, 38}}};
    for (const auto &[count, expected] : cases) {
        EXPECT_EQ(cellNames(count), expected) << count;
    }
}

TEST(WeekBookings, AppointmentsLandInTheirCellsEarliestFirstAndCountPerDay) {
    const QTimeZone zone = zoneOf("America/New_York");
    WeekBookings week({2019, 10, 21}, zone);
    // Each start is a New York wall time on a day of October 2019, where 22 is Tuesday, 26
    // Saturday, 27 Sunday and 28 the next Monday.
    auto at = [&](int d, int h, int m, const char *name) {
        return appointmentAt(QDateTime(QDate(2019, 10, d), QTime(h, m), zone).toUTC(),
                             QString::fromLatin1(name));
    };
    // No date is assigned. Together with NextWeek it has to be left out, which the size of 4 below
    // checks.
    auto undated = std::make_shared<CloudAppointmentData>();
    // Late is given before Early to check that a cell sorts by start rather than keeping input
    // order.
    week.setAppointments({at(22, 9, 20, "Late"), at(22, 9, 15, "Early"), at(27, 11, 0, "Sunday"),
                          at(26, 18, 0, "Evening"), at(28, 9, 0, "NextWeek"), undated});
    // at takes the row first. Both 09:15 and 09:20 fall in row 4 (09:15 to 09:30) of column 2,
    // Tuesday.
    ASSERT_EQ(week.at(4, 2).size(), 2u);
    EXPECT_EQ(week.at(4, 2)[0].appointment->patientFirstName, QStringLiteral("Early"));
    EXPECT_EQ(week.at(4, 2)[1].appointment->patientFirstName, QStringLiteral("Late"));
    // Saturday's last slot holds Saturday evening and Sunday, earliest first, both marked.
    ASSERT_EQ(week.at(26, 6).size(), 2u);
    EXPECT_EQ(week.at(26, 6)[0].appointment->patientFirstName, QStringLiteral("Evening"));
    EXPECT_EQ(week.at(26, 6)[1].appointment->patientFirstName, QStringLiteral("Sunday"));
    EXPECT_TRUE(week.at(26, 6)[0].outOfHours && week.at(26, 6)[1].outOfHours);
    // The four placed are Late, Early, Sunday and Evening.
    EXPECT_EQ(week.size(), 4);
    // Indexed by column, with index 0 unused. Tuesday has two bookings, and Saturday counts both
    // its evening booking and the Sunday one it took in.
    const int counts[] = {0, 0, 2, 0, 0, 0, 2};
    for (int item = 1; item <= 6; ++item) {
        EXPECT_EQ(week.dayCount(item), counts[item]) << item;
    }
    // Row 0 and column 0 are the header bands and hold no bookings.
    EXPECT_TRUE(week.at(0, 1).empty());
    EXPECT_TRUE(week.at(1, 0).empty());
}

// Each wall time is added twice and every day of the grid is summed. A total of 2 shows it landed
// on exactly one day, and a total of 0 shows a time outside the grid was dropped. The grids run 35
// or 42 days from a Monday: 30 September 2019 plus 34 days is 3 November, the last day counted.
TEST(DayCounts, CountsFallOnTheDayOfTheDevicesClock) {
    struct Case {
        const char *zone;
        QDate first;
        int days;
        // A wall-clock time and the day it must count on (invalid: not counted).
        QDateTime local;
        QDate countedOn;
    };
    auto wall = [](const char *zone, int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), zoneOf(zone));
    };
    const Case cases[] = {
        // October 2019's grid: 30 September to 3 November; its first and last minutes.
        {"Asia/Kolkata", {2019, 9, 30}, 35, wall("Asia/Kolkata", 2019, 9, 30, 0, 0), {2019, 9, 30}},
        {"Asia/Kolkata", {2019, 9, 30}, 35, wall("Asia/Kolkata", 2019, 9, 29, 23, 59), {}},
        {"Asia/Kolkata",
         {2019, 9, 30},
         35,
         wall("Asia/Kolkata", 2019, 11, 3, 23, 59),
         {2019, 11, 3}},
        {"Asia/Kolkata", {2019, 9, 30}, 35, wall("Asia/Kolkata", 2019, 11, 4, 0, 0), {}},
        // West of GMT a late evening is the next day in GMT, but counts on its own.
        {"America/Los_Angeles",
         {2019, 9, 30},
         35,
         wall("America/Los_Angeles", 2019, 10, 11, 22, 0),
         {2019, 10, 11}},
        // Berlin's 27 October 2024 had 25 hours: its last hour is still that day.
        {"Europe/Berlin",
         {2024, 9, 30},
         42,
         wall("Europe/Berlin", 2024, 10, 27, 23, 30),
         {2024, 10, 27}},
        {"Europe/Berlin",
         {2024, 9, 30},
         42,
         wall("Europe/Berlin", 2024, 10, 28, 0, 0),
         {2024, 10, 28}},
        // Cairo's 28 April 2023 began at 01:00.
        {"Africa/Cairo",
         {2023, 3, 27},
         42,
         wall("Africa/Cairo", 2023, 4, 27, 23, 59),
         {2023, 4, 27}},
        {"Africa/Cairo", {2023, 3, 27}, 42, wall("Africa/Cairo", 2023, 4, 28, 1, 0), {2023, 4, 28}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QString::fromLatin1(c.zone), c.local.toString(Qt::ISODate))
                         .toStdString());
        DayCounts counts(c.first, c.days, zoneOf(c.zone));
        counts.add(Timestamp::fromDateTime(c.local));
        counts.add(Timestamp::fromDateTime(c.local));
        int total = 0;
        for (int day = 0; day < c.days; ++day) {
            total += counts.on(c.first.addDays(day));
        }
        // An invalid countedOn marks a time outside the grid, for which nothing may be counted
        // anywhere.
        EXPECT_EQ(total, c.countedOn.isValid() ? 2 : 0);
        if (c.countedOn.isValid()) {
            EXPECT_EQ(counts.on(c.countedOn), 2);
        }
    }
}

// range() runs from local midnight of the first day to local midnight after the last. For 30
// September plus 35 days that is 4 November 00:00, a day the grid does not count.
TEST(DayCounts, TheRangeCoversTheWholeDaysOfTheGrid) {
    const DayCounts october({2019, 9, 30}, 35, zoneOf("Asia/Kolkata"));
    EXPECT_EQ(october.range().start, localTime("Asia/Kolkata", 2019, 9, 30, 0));
    EXPECT_EQ(october.range().end, localTime("Asia/Kolkata", 2019, 11, 4, 0));
    // Days outside the grid read 0.
    EXPECT_EQ(october.on({2019, 9, 29}), 0);
    EXPECT_EQ(october.on({2019, 11, 4}), 0);
}

// The name falls back in steps: first and last name joined by a space, then the last name alone
// trimmed of spaces, then the patient's viewable id, then "Unnamed". The last name alone wins over
// the viewable id.
TEST(WeekBookings, ABookingShowsTheNameOrElseThePatientsNumber) {
    CloudAppointmentData appointment;
    EXPECT_EQ(bookingName(appointment), QStringLiteral("Unnamed"));
    appointment.patientViewableId = QStringLiteral("VD-5201");
    EXPECT_EQ(bookingName(appointment), QStringLiteral("VD-5201"));
    appointment.patientLastName = QStringLiteral(" Menon ");
    EXPECT_EQ(bookingName(appointment), QStringLiteral("Menon"));
    appointment.patientFirstName = QStringLiteral("Asha");
    EXPECT_EQ(bookingName(appointment), QStringLiteral("Asha Menon"));
}
