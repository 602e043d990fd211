/*
 * Free functions that turn a CloudAppointmentData's optional fields into display text and asset
 * names. Absent fields fall back to an empty string, to 0 or to no value, rather than failing. The
 * appointment cell calls them on each configure.
 */
#include "appointments/AppointmentPresentation.h"

#include "platform/i18n/NumberFormatter.h"
#include "platform/ui/Assets.h"

#include <QStringList>

namespace vendara {

QString patientNameWithGender(const CloudAppointmentData &appointment) {
    const QString gender = appointment.patientGender.value_or(QString());
    // Example: "Female" gives "F", so the result is "First Last (F)". A missing or empty gender
    // gives "(M)".
    const QString initial = gender.isEmpty() ? QStringLiteral("M") : gender.left(1);
    return appointment.patientFirstName.value_or(QString()) + QLatin1Char(' ') +
           appointment.patientLastName.value_or(QString()) + QStringLiteral(" (") + initial +
           QLatin1Char(')');
}

QString joinedDiagnosisNames(const std::vector<Diagnosis> &diagnoses) {
    QStringList names;
    for (const Diagnosis &diagnosis : diagnoses) {
        if (diagnosis.diagnosisName) {
            names.append(*diagnosis.diagnosisName);
        }
    }
    return names.join(QLatin1Char(','));
}

ComplaintText complaintText(const CloudAppointmentData &appointment) {
    // Only a list that is present but empty switches to the complaint. An absent list still shows
    // "DIAGNOSIS" with an empty detail.
    if (appointment.diagnosis && appointment.diagnosis->empty()) {
        return {QStringLiteral("COMPLAINT"), appointment.region.value_or(QString())};
    }
    return {QStringLiteral("DIAGNOSIS"),
            appointment.diagnosis ? joinedDiagnosisNames(*appointment.diagnosis) : QString()};
}

QString categoryImageName(std::optional<qint64> caseCategory) {
    // Example: category 3 gives "appointmentCategory3". If Assets has no image of that name, the
    // category-0 image is used. An absent category is 0.
    const QString name = QStringLiteral("appointmentCategory%1").arg(caseCategory.value_or(0));
    return Assets::exists(name) ? name : QStringLiteral("appointmentCategory0");
}

QString statusImageName(std::optional<qint64> appointmentStatus) {
    return QStringLiteral("appointmentStatus%1").arg(appointmentStatus.value_or(0));
}

std::optional<QString> dueAmountText(std::optional<double> dueAmount, const QString &locale) {
    // A due amount of exactly 0 counts as nothing due, so a settled balance hides the due column
    // instead of showing a zero amount.
    if (!dueAmount || *dueAmount == 0) {
        return std::nullopt;
    }
    return NumberFormatter::currency(*dueAmount, locale);
}

QString minutesWaiting(const std::optional<QDateTime> &checkedInTime, const QDateTime &now) {
    qint64 minutes = 0;
    if (checkedInTime && checkedInTime->isValid()) {
        // Whole minutes, the fraction dropped towards zero (59 min 59 s is 59).
        minutes = checkedInTime->secsTo(now) / 60;
    }
    return QString::number(minutes) + QStringLiteral(" Mins");
}

QString joinedSymptoms(const std::optional<std::vector<CloudSymptomObject>> &symptoms) {
    QStringList texts;
    if (symptoms) {
        for (const CloudSymptomObject &symptom : *symptoms) {
            if (symptom.symptom) {
                texts.append(*symptom.symptom);
            }
        }
    }
    return texts.join(QLatin1Char(','));
}

std::optional<QString> startConsultationHint(std::optional<qint64> appointmentStatus) {
    // An absent status counts as 0 and falls through to the default "Not checked in" hint.
    switch (appointmentStatus.value_or(0)) {
    case AppointmentStatus::Consulting:
        return std::nullopt;
    case AppointmentStatus::CheckedIn:
        return QStringLiteral("Waiting: call the patient in to start");
    case AppointmentStatus::Completed:
        return QStringLiteral("Completed: this consultation is done");
    case AppointmentStatus::NoShow:
        return QStringLiteral("No show: the patient did not come");
    default:
        return QStringLiteral("Not checked in: the patient has not arrived yet");
    }
}

} // namespace vendara
