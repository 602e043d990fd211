/*
 * Maps appointment start times onto a week grid of six days by twenty-six slots and stores the
 * bookings cell by cell. placeInWeek turns a start into a column and row in the given zone.
 * setAppointments uses it to fill a flat array, row by row with Days columns, while counting
 * bookings per day and in total. at and dayCount read these back with bounds checks.
 */
#include "calendar/WeekBookings.h"

#include <algorithm>

namespace vendara {

namespace {
// The clinic's day in minutes after midnight: 08:30 to 12:00 and 14:00 to 17:00.
constexpr int MorningStart = 8 * 60 + 30;
constexpr int MorningEnd = 12 * 60;
constexpr int AfternoonStart = 14 * 60;
constexpr int AfternoonEnd = 17 * 60;
constexpr int SlotMinutes = 15;
// (720 - 510) / 15 gives 14 morning slots; the afternoon adds 12, so LastSlot is 25.
constexpr int MorningSlots = (MorningEnd - MorningStart) / SlotMinutes;
constexpr int LastSlot = MorningSlots + (AfternoonEnd - AfternoonStart) / SlotMinutes - 1;
const std::vector<WeekBooking> NoBookings;

// Slot index (0 to 25) for a minute of the day, and whether it lies outside the slots. Over
// lunch, a start before 13:00 is nearer the morning's last slot, from 13:00 the afternoon's
// first.
std::pair<int, bool> slotOfMinute(int minute) {
    if (minute < MorningStart) {
        return {0, true};
    }
    if (minute < MorningEnd) {
        // 09:10 is minute 550, and (550 - 510) / 15 = 2, the morning's third slot.
        return {(minute - MorningStart) / SlotMinutes, false};
    }
    if (minute < AfternoonStart) {
        // The lunch midpoint is (720 + 840) / 2 = 780, which is 13:00: 12:45 maps to slot 13 and
        // 13:15 to slot 14.
        const bool morning = minute < (MorningEnd + AfternoonStart) / 2;
        return {morning ? MorningSlots - 1 : MorningSlots, true};
    }
    if (minute < AfternoonEnd) {
        return {MorningSlots + (minute - AfternoonStart) / SlotMinutes, false};
    }
    return {LastSlot, true};
}
} // namespace

std::optional<SlotPlacement> placeInWeek(const QDateTime &start, const QDate &monday,
                                         const QTimeZone &zone) {
    const QDateTime local = start.toTimeZone(zone);
    const qint64 day = monday.daysTo(local.date());
    if (day < 0 || day > 6) {
        return std::nullopt;
    }
    if (day == 6) {
        // No Sunday column: the nearest slot is Saturday's last.
        return SlotPlacement{WeekBookings::Days, LastSlot + 1, true};
    }
    const QTime time = local.time();
    const auto [slot, outside] = slotOfMinute(time.hour() * 60 + time.minute());
    // Slots and columns become 1-based here: Tuesday 09:10 is column 2, row 3.
    return SlotPlacement{int(day) + 1, slot + 1, outside};
}

DayRange weekRange(const QDate &monday, const QTimeZone &zone) {
    return {monday.startOfDay(zone), monday.addDays(7).startOfDay(zone)};
}

CellNames cellNames(int count) {
    if (count <= 3) {
        // Negative counts show nothing; five bookings give two names and "+3 more".
        return {std::max(0, count), 0};
    }
    return {2, count - 2};
}

QString bookingName(const CloudAppointmentData &appointment) {
    // Joining first and then simplifying drops the stray space when either part is missing.
    const QString name = (appointment.patientFirstName.value_or(QString()) + QLatin1Char(' ') +
                          appointment.patientLastName.value_or(QString()))
                             .simplified();
    // A booking without a name still shows, by the patient's number.
    return name.isEmpty() ? appointment.patientViewableId.value_or(QStringLiteral("Unnamed"))
                          : name;
}

WeekBookings::WeekBookings(const QDate &monday, const QTimeZone &zone)
    : m_monday(monday)
    , m_zone(zone) {}

void WeekBookings::setAppointments(const std::vector<CloudAppointmentDataRef> &appointments) {
    for (std::vector<WeekBooking> &cell : m_cells) {
        cell.clear();
    }
    m_dayCounts.fill(0);
    m_size = 0;
    for (const CloudAppointmentDataRef &appointment : appointments) {
        if (!appointment || !appointment->appointmentDate) {
            continue;
        }
        const std::optional<SlotPlacement> place =
            placeInWeek(*appointment->appointmentDate, m_monday, m_zone);
        if (!place) {
            continue;
        }
        // Row 3, column 2 lands at index (3 - 1) * 6 + 2 - 1 = 13, the same index that at reads.
        m_cells[size_t((place->row - 1) * Days + place->column - 1)].push_back(
            {appointment, *appointment->appointmentDate, place->outOfHours});
        // Out-of-hours bookings count toward their day as well.
        ++m_dayCounts[size_t(place->column - 1)];
        ++m_size;
    }
    for (std::vector<WeekBooking> &cell : m_cells) {
        // The stable sort keeps input order among bookings with the same start.
        std::stable_sort(cell.begin(), cell.end(), [](const WeekBooking &a, const WeekBooking &b) {
            return a.start < b.start;
        });
    }
}

const std::vector<WeekBooking> &WeekBookings::at(int section, int item) const {
    if (section < 1 || section > Slots || item < 1 || item > Days) {
        // Out-of-range cells share one static empty vector, so the returned reference stays valid.
        return NoBookings;
    }
    return m_cells[size_t((section - 1) * Days + item - 1)];
}

int WeekBookings::dayCount(int item) const {
    return item >= 1 && item <= Days ? m_dayCounts[size_t(item - 1)] : 0;
}

} // namespace vendara
