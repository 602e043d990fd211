#pragma once

#include "model/Document.h"
#include "model/TimelineRecords.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace vendara {

class DocumentStore;

// A progress note kept for an appointment: listed in the appointment document's
// "progress_notes", its picture in file storage.
struct KeptProgressNote {
    QString appointmentId;
    QString objectName;
    QUrl address;
    QDateTime time;
    QString doctor;
    QString complaint; // the appointment's complaint, when it has one
    double scale = 1;  // pixels per point of the picture
};

// A case sheet filed for one of the patient's appointments ("case_sheet_url").
struct FiledCaseSheet {
    QString appointmentId;
    std::optional<QDateTime> date; // the appointment's
    QUrl address;
    // "Case Sheet 12/12/2026", or without the date when the appointment has none.
    QString title(const QTimeZone &zone) const;
};

// One patient's appointments as the store holds them (every appointment document whose
// "patient_id" is the patient's), and the timeline rows made of them: the visits, the filed
// case sheets and the kept progress notes. Documents of another patient are left out.
class PatientHistory {
public:
    PatientHistory(const QString &patientId, std::vector<DocumentSnapshot> appointments);

    // Reads the patient's appointments; `error` set (and no history) when the store cannot be
    // read.
    using Completion = std::function<void(const PatientHistory *history, const QString *error)>;
    static void read(DocumentStore &store, const QString &patientId, Completion completion);

    // The visits, newest first: date ("dd/MM/yyyy" in `zone`), booked time, the diagnoses
    // when given (else the complaint, under "COMPLAINT") and the state in words. Appointments
    // without a date come last.
    std::vector<appointmentHistoryObject> visits(const QTimeZone &zone) const;
    // Case sheets with an address, newest appointment first.
    std::vector<FiledCaseSheet> caseSheets() const;
    // Kept notes, oldest first.
    std::vector<KeptProgressNote> progressNotes() const;

    // An appointment state as the doctor says it: "Booked", "Waiting", "In Consultation",
    // "Complete", "No Show".
    static QString stateText(std::optional<qint64> appointmentStatus);

private:
    std::vector<DocumentSnapshot> m_appointments;
};

} // namespace vendara
