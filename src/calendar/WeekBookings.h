#pragma once

#include "model/AppointmentMapping.h"
#include "model/CloudAppointmentData.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <array>
#include <optional>
#include <vector>

namespace vendara {

// Where an appointment's start puts it in the week grid: the day column (1 Monday to
// 6 Saturday) and the slot row (1 to 26). A start outside the clinic's slots (before 08:30,
// over lunch, from 17:00, or on Sunday) goes to the nearest slot of its day, Sunday to
// Saturday's last, and is marked out of hours.
struct SlotPlacement {
    int column = 0;
    int row = 0;
    bool outOfHours = false;
    bool operator==(const SlotPlacement &) const = default;
};

// `start` read in `zone`; nothing when it falls outside the ISO week that begins on `monday`.
std::optional<SlotPlacement> placeInWeek(const QDateTime &start, const QDate &monday,
                                         const QTimeZone &zone);

// The week that begins on `monday`, Monday 00:00 to the next Monday 00:00 in `zone` (a week
// with a clock change is an hour shorter or longer).
DayRange weekRange(const QDate &monday, const QTimeZone &zone);

// What a cell with `count` bookings shows: up to three names; more than three show the first
// two and "+N more" for the rest.
struct CellNames {
    int shown = 0; // names shown, from the first
    int more = 0;  // N of "+N more"; 0 when all are shown
    bool operator==(const CellNames &) const = default;
};
CellNames cellNames(int count);

// The name a booking shows: given and family name; without one, the patient's number, else
// "Unnamed".
QString bookingName(const CloudAppointmentData &appointment);

// One appointment of the store in the week grid.
struct WeekBooking {
    CloudAppointmentDataRef appointment;
    QDateTime start; // UTC
    bool outOfHours = false;
};

// The store's appointments of one week, placed in the grid's cells, earliest first in each.
class WeekBookings {
public:
    static constexpr int Days = 6;
    static constexpr int Slots = 26;

    WeekBookings() = default;
    WeekBookings(const QDate &monday, const QTimeZone &zone);

    QDate monday() const { return m_monday; }
    DayRange range() const { return weekRange(m_monday, m_zone); }

    // Replaces every booking. Appointments without a date or outside the week are left out.
    void setAppointments(const std::vector<CloudAppointmentDataRef> &appointments);

    // The bookings of a body cell (section = slot row, item = day column); empty elsewhere.
    const std::vector<WeekBooking> &at(int section, int item) const;
    // Bookings shown in a day's column (1 to 6).
    int dayCount(int item) const;
    int size() const { return m_size; }

private:
    QDate m_monday;
    QTimeZone m_zone;
    std::array<std::vector<WeekBooking>, Days * Slots> m_cells;
    std::array<int, Days> m_dayCounts{};
    int m_size = 0;
};

} // namespace vendara
