#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vendara {

// One booking shown in the week grid.
struct weeklyDataObject {
    std::optional<QString> patientName;
    std::optional<qint64> appointmentId;
    std::optional<QString> date;     // "dd/MM/yyyy"
    std::optional<QString> timeSlot; // one of weekTimeSlots(), spelled exactly
};

// The clinic's fifteen-minute slots, 08:30AM to 12:00PM and 02:00PM to 05:00PM, as the grid's
// rows show them ("08:30AM - 08:45AM").
const QStringList &weekTimeSlots();

// The bookings the week grid shows: ten in the week of Monday 21 October 2019.
const std::vector<weeklyDataObject> &sampleWeekBookings();

// In list order, the bookings on `day` (as "dd/MM/yyyy") in `timeSlot`; exact text matches,
// and a booking without a date or slot matches nothing.
std::vector<weeklyDataObject> bookingsIn(const std::vector<weeklyDataObject> &bookings,
                                         const QString &day, const QString &timeSlot);

} // namespace vendara
