/*
 * Finds a patient's earlier appointments and reduces each one to its identifier, date and
 * findings. readEarlierVisits loads every appointment with the current patient's identifier from
 * the store and passes them to earlierVisits. earlierVisits filters and sorts them in memory, and
 * the result is delivered through done.
 */
#include "appointments/PatientVisitHistory.h"

#include "model/AppointmentMapping.h"
#include "model/DocumentStore.h"
#include "platform/base/Console.h"

#include <QPointer>

#include <algorithm>

namespace vendara {

QList<EarlierVisit> earlierVisits(const std::vector<CloudAppointmentData> &appointments,
                                  const CloudAppointmentData &current, const QDateTime &now) {
    QList<EarlierVisit> visits;
    const QString patient = current.patientId.value_or(QString());
    // Without a patient identifier no appointment can match, so the list is empty.
    if (patient.isEmpty()) {
        return visits;
    }
    // Only appointments strictly before the current one count. When the current appointment has no
    // date, the cutoff is now.
    const QDateTime before = current.appointmentDate.value_or(now);
    for (const CloudAppointmentData &a : appointments) {
        // Skipped: other patients, the current appointment itself, missing or invalid dates, dates
        // at or after the cutoff, and no-shows.
        if (a.patientId != patient || a.appointmentId == current.appointmentId ||
            !a.appointmentDate || !a.appointmentDate->isValid() || *a.appointmentDate >= before ||
            a.appointmentStatus == AppointmentStatus::NoShow) {
            continue;
        }
        QStringList findings;
        for (const Diagnosis &diagnosis : a.diagnosis.value_or(std::vector<Diagnosis>{})) {
            if (!diagnosis.diagnosisName.value_or(QString()).isEmpty()) {
                findings.append(*diagnosis.diagnosisName);
            }
        }
        // The region stands in only when no diagnosis has a name.
        if (findings.isEmpty() && !a.region.value_or(QString()).isEmpty()) {
            findings.append(*a.region);
        }
        visits.append({a.appointmentId.value_or(QString()), *a.appointmentDate, findings});
    }
    // Newest first. The stable sort keeps the store's order among visits that share a date.
    std::stable_sort(visits.begin(), visits.end(),
                     [](const EarlierVisit &x, const EarlierVisit &y) { return x.date > y.date; });
    return visits;
}

void readEarlierVisits(DocumentStore &store, const CloudAppointmentData &current, QObject *owner,
                       std::function<void(const QList<EarlierVisit> &)> done) {
    const QString patient = current.patientId.value_or(QString());
    // With no patient identifier, done is never called.
    if (patient.isEmpty()) {
        return;
    }
    // The patient's appointments: the range [id, id + U+0001) holds the identifier itself and
    // only texts that continue it with U+0000; the exact match is checked again.
    const Query query =
        store.rangeQuery(store.collection(QStringLiteral("appointments")),
                         QStringLiteral("patient_id"), Value(patient), Value(patient + QChar(1)));
    QPointer<QObject> alive(owner);
    store.getDocuments(query, [alive, current, done = std::move(done)](
                                  const QuerySnapshot *snapshot, const StoreError *error) {
        // If owner was destroyed before the result arrived, done is not called.
        if (!alive) {
            return;
        }
        // On error only a console line is written, and done is not called.
        if (error) {
            Console::line(QStringLiteral("Error : ") + error->description);
            return;
        }
        std::vector<CloudAppointmentData> appointments;
        appointments.reserve(snapshot->documents.size());
        for (const DocumentSnapshot &document : snapshot->documents) {
            appointments.push_back(*appointmentFromDocument(document));
        }
        done(earlierVisits(appointments, current));
    });
}

} // namespace vendara
