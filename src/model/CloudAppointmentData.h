#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vendara {

// One diagnosis given for an appointment, or one entry of the diagnosis catalog.
struct Diagnosis {
    std::optional<qint64> diagnosisId;
    std::optional<QString> diagnosisName;
    std::optional<QString> regionId;
    std::optional<QString> regionName;

    bool operator==(const Diagnosis &) const = default;
};

// A symptom recorded at booking.
struct CloudSymptomObject {
    std::optional<QString> symptom;
    std::optional<QString> duration;
    std::optional<QString> type;

    bool operator==(const CloudSymptomObject &) const = default;
};

// One appointment with its patient. Shared: the day view, its rows and every screen opened
// from a row hold the same instance (CloudAppointmentDataRef). Every field may be absent.
class CloudAppointmentData {
public:
    std::optional<QString> caseId;
    std::optional<QString> caseStatus;
    std::optional<qint64> caseCategory;
    std::optional<QString> appointmentId;
    std::optional<QDateTime> appointmentDate;
    std::optional<QString> appointmentInformation;
    std::optional<QString> appointmentNotes;
    std::optional<QString> appointmentSlot;
    std::optional<QString> appointmentTime;
    std::optional<qint64> appointmentStatus;
    std::optional<QDateTime> checkedInTime;
    std::optional<qint64> severity;
    std::optional<bool> isFlagged;
    std::optional<std::vector<Diagnosis>> diagnosis;
    std::optional<QString> region;
    std::optional<std::vector<CloudSymptomObject>> patientSymptoms;
    std::optional<QString> patientId;
    std::optional<QString> patientViewableId;
    std::optional<QString> patientFirstName;
    std::optional<QString> patientLastName;
    std::optional<QString> patientNumber;
    std::optional<QString> patientAge;
    std::optional<QString> patientGender;
    std::optional<QString> patientImage;
    std::optional<double> dueAmount;
    std::optional<QString> lastVisitDate;
    std::optional<QString> patientArea;
    std::optional<QString> patientAddress;
    std::optional<QStringList> clinicalReports;
};

using CloudAppointmentDataRef = std::shared_ptr<CloudAppointmentData>;

// Appointment state codes.
namespace AppointmentStatus {
constexpr qint64 CheckedIn = 2;  // waiting
constexpr qint64 Consulting = 3; // consultation allowed
constexpr qint64 Completed = 4;
constexpr qint64 NoShow = 5;
} // namespace AppointmentStatus

} // namespace vendara
