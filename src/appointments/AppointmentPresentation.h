#pragma once

#include "model/CloudAppointmentData.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace vendara {

// How an appointment reads in rows and on the patient's screens.

// "First Last (g)": the gender's first character as stored, "M" when it is absent or empty.
QString patientNameWithGender(const CloudAppointmentData &appointment);

// The diagnosis names joined by "," without spaces; entries without a name are skipped.
QString joinedDiagnosisNames(const std::vector<Diagnosis> &diagnoses);

// "DIAGNOSIS" with the names, unless the list is present and empty: then "COMPLAINT" with the
// complaint (region).
struct ComplaintText {
    QString title;
    QString detail;
};
ComplaintText complaintText(const CloudAppointmentData &appointment);

// "appointmentCategory<n>", or "appointmentCategory0" when the app has no image of that name.
QString categoryImageName(std::optional<qint64> caseCategory);
// "appointmentStatus<n>" (0 when absent); no fallback.
QString statusImageName(std::optional<qint64> appointmentStatus);

// The due amount in the locale's currency with grouping; nothing when absent or 0.
std::optional<QString> dueAmountText(std::optional<double> dueAmount, const QString &locale = {});

// Whole minutes between the check-in and `now` (negative for a check-in in the future; 0
// without a check-in time) followed by " Mins".
QString minutesWaiting(const std::optional<QDateTime> &checkedInTime, const QDateTime &now);

// The symptom texts of the booking joined by ","; entries without text are skipped.
QString joinedSymptoms(const std::optional<std::vector<CloudSymptomObject>> &symptoms);

// Why the consultation cannot be started in this state ("Waiting: call the patient in to
// start"); nothing when it can (consultation allowed).
std::optional<QString> startConsultationHint(std::optional<qint64> appointmentStatus);

} // namespace vendara
