#pragma once

#include "model/CloudAppointmentData.h"
#include "model/Document.h"

#include <QDateTime>
#include <QTimeZone>

namespace vendara {

// Builds the record of one appointment document. Never fails: a missing field, or one of
// another type, gives the field's default.
CloudAppointmentDataRef appointmentFromDocument(const DocumentSnapshot &document);

// The map a diagnosis is stored as inside an appointment ("diagnosis" field).
Value diagnosisToValue(const Diagnosis &diagnosis);

// Start of the day holding `now` and start of the next day, in `zone`. Days that are 23 or
// 25 hours long, or that begin after midnight, are handled by the calendar.
struct DayRange {
    QDateTime start;
    QDateTime end;
};
DayRange dayRange(const QDateTime &now, const QTimeZone &zone);
DayRange todayRange(); // the device's current date and time zone

// The day query: "appointments" whose "appointment_date" is a timestamp within the range.
Query appointmentsQuery(const DayRange &range);

} // namespace vendara
