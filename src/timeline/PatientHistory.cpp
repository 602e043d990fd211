/*
 * Turns a patient's appointment documents into timeline rows. read queries the store by patient
 * identifier and builds a PatientHistory from the result. The constructor keeps only existing
 * documents whose patient_id matches. visits, caseSheets and progressNotes then each read those
 * documents without changing them. Visits and case sheets share newerFirst for their newest-first
 * order, and fields are read through dateOf and textOf.
 */
#include "timeline/PatientHistory.h"

#include "model/AppointmentMapping.h"
#include "model/CloudAppointmentData.h"
#include "model/DocumentStore.h"

#include <QStringList>

#include <algorithm>

namespace vendara {

namespace {

const QString Appointments = QStringLiteral("appointments");

// Newest first; appointments without a date after every dated one, in store order.
bool newerFirst(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b) {
    // Two undated values return false both ways, so they compare equal and a stable sort leaves
    // them in store order.
    if (a && b) {
        return *a > *b;
    }
    // Only a dated value placed before an undated one counts as newer.
    return a.has_value() && !b.has_value();
}

std::optional<QDateTime> dateOf(const DocumentSnapshot &document) {
    const Value *date = document.field(QLatin1String("appointment_date"));
    // A missing field, or one that is not a timestamp, yields no date, so the appointment sorts as
    // undated.
    if (!date || !date->toTimestamp()) {
        return std::nullopt;
    }
    return date->toTimestamp()->toDateTime();
}

QString textOf(const DocumentSnapshot &document, QLatin1String field) {
    const Value *value = document.field(field);
    // A missing or non-string field reads as an empty string.
    return value ? value->toString().value_or(QString()) : QString();
}

} // namespace

QString FiledCaseSheet::title(const QTimeZone &zone) const {
    if (!date) {
        return QStringLiteral("Case Sheet");
    }
    // The date is converted to `zone` before formatting, so the day shown is the day in that zone.
    return QStringLiteral("Case Sheet ") +
           date->toTimeZone(zone).toString(QStringLiteral("dd/MM/yyyy"));
}

PatientHistory::PatientHistory(const QString &patientId,
                               std::vector<DocumentSnapshot> appointments) {
    for (DocumentSnapshot &document : appointments) {
        const Value *patient = document.field(QLatin1String("patient_id"));
        // Filtering here lets the constructor take any list: missing documents and those of
        // another patient are dropped.
        if (document.exists() && patient && patient->toString() == patientId) {
            m_appointments.push_back(std::move(document));
        }
    }
}

void PatientHistory::read(DocumentStore &store, const QString &patientId, Completion completion) {
    // Exactly this identifier: no text lies between it and itself followed by NUL.
    const Query query =
        store.rangeQuery(store.collection(Appointments), QStringLiteral("patient_id"),
                         Value(patientId), Value(patientId + QChar(0)));
    store.getDocuments(
        query, [completion, patientId](const QuerySnapshot *snapshot, const StoreError *error) {
            // On error the snapshot is not read, and the completion gets only the reason.
            if (error) {
                const QString why = error->description;
                completion(nullptr, &why);
                return;
            }
            // The history lives only for the call, so the completion must copy out what it needs.
            const PatientHistory history(patientId, snapshot->documents);
            completion(&history, nullptr);
        });
}

QString PatientHistory::stateText(std::optional<qint64> appointmentStatus) {
    // A missing status reads as 0, and any value not listed below gives "Booked".
    switch (appointmentStatus.value_or(0)) {
    case AppointmentStatus::CheckedIn:
        return QStringLiteral("Waiting");
    case AppointmentStatus::Consulting:
        return QStringLiteral("In Consultation");
    case AppointmentStatus::Completed:
        return QStringLiteral("Complete");
    case AppointmentStatus::NoShow:
        return QStringLiteral("No Show");
    default:
        return QStringLiteral("Booked");
    }
}

std::vector<appointmentHistoryObject> PatientHistory::visits(const QTimeZone &zone) const {
    // Sorting pointers leaves the documents in place. The dates are re-read from each document on
    // every comparison.
    std::vector<const DocumentSnapshot *> ordered;
    for (const DocumentSnapshot &document : m_appointments) {
        ordered.push_back(&document);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DocumentSnapshot *a, const DocumentSnapshot *b) {
                         return newerFirst(dateOf(*a), dateOf(*b));
                     });
    std::vector<appointmentHistoryObject> rows;
    for (const DocumentSnapshot *document : ordered) {
        const CloudAppointmentDataRef visit = appointmentFromDocument(*document);
        appointmentHistoryObject row;
        row.appointmentId = visit->appointmentId;
        std::optional<QDateTime> local;
        if (visit->appointmentDate) {
            local = visit->appointmentDate->toTimeZone(zone);
            row.appointmentDate = local->toString(QStringLiteral("dd/MM/yyyy"));
        }
        QStringList diagnoses;
        // Diagnoses with no name or an empty one are skipped, so a list of only such entries
        // counts as none.
        for (const Diagnosis &diagnosis : visit->diagnosis.value_or(std::vector<Diagnosis>{})) {
            if (diagnosis.diagnosisName && !diagnosis.diagnosisName->isEmpty()) {
                diagnoses << *diagnosis.diagnosisName;
            }
        }
        // The row's title follows what it shows: the diagnoses when the doctor gave any,
        // else the complaint the patient came with, titled as on a first visit.
        row.isFirstVisit = diagnoses.isEmpty();
        row.complaint =
            diagnoses.isEmpty() ? visit->region.value_or(QString()) : diagnoses.join(", ");
        // The booked time falls back in order: the stored slot, then the appointment's time text,
        // then the local clock time of the date. For example, 14:05 gives "2:05 PM".
        QString booked = textOf(*document, QLatin1String("appointment_slot"));
        if (booked.isEmpty()) {
            booked = visit->appointmentTime.value_or(QString());
        }
        if (booked.isEmpty() && local) {
            booked = local->toString(QStringLiteral("h:mm AP"));
        }
        row.bookedTime = booked;
        row.status = stateText(visit->appointmentStatus);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<FiledCaseSheet> PatientHistory::caseSheets() const {
    std::vector<FiledCaseSheet> sheets;
    for (const DocumentSnapshot &document : m_appointments) {
        // StrictMode rejects malformed text rather than repairing it. A missing field gives an
        // empty address, which is skipped.
        const QUrl address(textOf(document, QLatin1String("case_sheet_url")), QUrl::StrictMode);
        if (!address.isValid() || address.isEmpty()) {
            continue;
        }
        sheets.push_back({document.id(), dateOf(document), address});
    }
    std::stable_sort(sheets.begin(), sheets.end(),
                     [](const FiledCaseSheet &a, const FiledCaseSheet &b) {
                         return newerFirst(a.date, b.date);
                     });
    return sheets;
}

std::vector<KeptProgressNote> PatientHistory::progressNotes() const {
    std::vector<KeptProgressNote> notes;
    for (const DocumentSnapshot &document : m_appointments) {
        const QString complaint = textOf(document, QLatin1String("complaint"));
        const Value *list = document.field(QLatin1String("progress_notes"));
        // Only a list of maps is read; any other value in the field skips the appointment.
        const Value::Array *entries = list ? list->arrayOfMaps() : nullptr;
        if (!entries) {
            continue;
        }
        for (const Value &value : *entries) {
            const Value::Map &map = *value.map();
            const auto url = stringIn(map, QLatin1String("url"));
            const auto name = stringIn(map, QLatin1String("name"));
            const auto time = map.find(QLatin1String("time"));
            // Each entry needs a url, a name and a timestamp time, so a list may mix in other
            // entries.
            if (!url || !name || time == map.end() || !time->second.toTimestamp()) {
                continue; // not one of ours
            }
            const auto scale = map.find(QLatin1String("scale"));
            // The scale is 1 when absent or not a number, and the doctor is empty when absent.
            // Every note of an appointment shares its complaint.
            notes.push_back({document.id(), *name, QUrl(*url),
                             time->second.toTimestamp()->toDateTime(),
                             stringIn(map, QLatin1String("doctor")).value_or(QString()), complaint,
                             scale != map.end() ? scale->second.toNumber().value_or(1) : 1.0});
        }
    }
    // A stable sort keeps notes with equal times in document and list order.
    std::stable_sort(
        notes.begin(), notes.end(),
        [](const KeptProgressNote &a, const KeptProgressNote &b) { return a.time < b.time; });
    return notes;
}

} // namespace vendara
