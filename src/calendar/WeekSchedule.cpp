/*
 * Holds the week grid's fixed data: the slot labels that become the grid's rows, a built-in set of
 * sample bookings, and a filter that picks the bookings of one day and one slot. Both lists are
 * function-local statics, built once on the first call and returned by reference, so every caller
 * shares one copy for the life of the program. bookingsIn compares the date and slot text exactly,
 * so it finds a booking only when its strings match the slot labels and the "dd/MM/yyyy" form
 * character for character.
 */
#include "calendar/WeekSchedule.h"

namespace vendara {

const QStringList &weekTimeSlots() {
    // Twenty-six labels: fourteen morning slots, then twelve afternoon ones. A label's section in
    // the grid is its index plus one, so "02:00PM - 02:15PM" at index 14 is section 15, and no row
    // covers the gap between 12:00PM and 02:00PM.
    static const QStringList slots = {
        QStringLiteral("08:30AM - 08:45AM"), QStringLiteral("08:45AM - 09:00AM"),
        QStringLiteral("09:00AM - 09:15AM"), QStringLiteral("09:15AM - 09:30AM"),
        QStringLiteral("09:30AM - 09:45AM"), QStringLiteral("09:45AM - 10:00AM"),
        QStringLiteral("10:00AM - 10:15AM"), QStringLiteral("10:15AM - 10:30AM"),
        QStringLiteral("10:30AM - 10:45AM"), QStringLiteral("10:45AM - 11:00AM"),
        QStringLiteral("11:00AM - 11:15AM"), QStringLiteral("11:15AM - 11:30AM"),
        QStringLiteral("11:30AM - 11:45AM"), QStringLiteral("11:45AM - 12:00PM"),
        QStringLiteral("02:00PM - 02:15PM"), QStringLiteral("02:15PM - 02:30PM"),
        QStringLiteral("02:30PM - 02:45PM"), QStringLiteral("02:45PM - 03:00PM"),
        QStringLiteral("03:00PM - 03:15PM"), QStringLiteral("03:15PM - 03:30PM"),
        QStringLiteral("03:30PM - 03:45PM"), QStringLiteral("03:45PM - 04:00PM"),
        QStringLiteral("04:00PM - 04:15PM"), QStringLiteral("04:15PM - 04:30PM"),
        QStringLiteral("04:30PM - 04:45PM"), QStringLiteral("04:45PM - 05:00PM"),
    };
    return slots;
}

const std::vector<weeklyDataObject> &sampleWeekBookings() {
    // An immediately invoked lambda builds the vector, so the conversion of the Latin-1 rows runs
    // once, on the first call, and static initialisation makes that single run thread-safe.
    static const std::vector<weeklyDataObject> bookings = [] {
        struct Row {
            const char *name;
            qint64 id;
            const char *date;
            const char *slot;
        };
        // Meera comes five times that week.
        const Row rows[] = {
            {"Meera", 1, "21/10/2019", "08:30AM - 08:45AM"},
            {"Arjun", 2, "21/10/2019", "08:45AM - 09:00AM"},
            {"Kavya", 3, "21/10/2019", "09:00AM - 09:15AM"},
            {"Rohan", 4, "22/10/2019", "09:15AM - 09:30AM"},
            {"Meera", 5, "23/10/2019", "09:30AM - 09:45AM"},
            {"Meera", 6, "24/10/2019", "09:45AM - 10:00AM"},
            {"Ishaan", 7, "25/10/2019", "10:00AM - 10:15AM"},
            {"Meera", 8, "26/10/2019", "10:15AM - 10:30AM"},
            {"Farah", 9, "21/10/2019", "10:30AM - 10:45AM"},
            {"Meera", 10, "23/10/2019", "02:30PM - 02:45PM"},
        };
        std::vector<weeklyDataObject> list;
        for (const Row &row : rows) {
            // Every field is filled here, so none of these optionals is empty.
            list.push_back({QString::fromLatin1(row.name), row.id, QString::fromLatin1(row.date),
                            QString::fromLatin1(row.slot)});
        }
        return list;
    }();
    return bookings;
}

std::vector<weeklyDataObject> bookingsIn(const std::vector<weeklyDataObject> &bookings,
                                         const QString &day, const QString &timeSlot) {
    std::vector<weeklyDataObject> found;
    for (const weeklyDataObject &booking : bookings) {
        // Each optional is tested before it is dereferenced, so an empty one is skipped. Matching
        // is textual: a slot spelled "8:30AM - 8:45AM", without the leading zeros, matches no row.
        if (booking.date && *booking.date == day && booking.timeSlot &&
            *booking.timeSlot == timeSlot) {
            found.push_back(booking);
        }
    }
    return found;
}

} // namespace vendara
