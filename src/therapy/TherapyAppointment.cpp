/*
 * Builds the therapy screens' appointment from cloud data and reads or writes single fields of
 * that appointment's document in the store's "appointments" collection. `from` rejects data
 * without a non-empty identifier and joins the patient's names. readKeptChoice fetches the
 * document once and hands one stored field to a callback. keepChoice updates one field in place.
 */
#include "therapy/TherapyAppointment.h"

#include "model/DocumentStore.h"

#include <QPointer>
#include <QStringList>

namespace vendara {

namespace {
DocumentRef appointmentDocument(DocumentStore &store, const TherapyAppointment &appointment) {
    return store.document(QStringLiteral("appointments"), appointment.appointmentId);
}
} // namespace

std::optional<TherapyAppointment>
TherapyAppointment::from(const CloudAppointmentData &appointment) {
    if (!appointment.appointmentId || appointment.appointmentId->isEmpty()) {
        return std::nullopt;
    }
    // Missing names become empty strings before joining, and trimming drops the spare space. "Ana"
    // with no last name gives "Ana"; both missing gives an empty name.
    const QString name = QStringList{appointment.patientFirstName.value_or(QString()),
                                     appointment.patientLastName.value_or(QString())}
                             .join(QLatin1Char(' '))
                             .trimmed();
    return TherapyAppointment{*appointment.appointmentId, name,
                              appointment.patientId.value_or(QString())};
}

void readKeptChoice(DocumentStore &store, const TherapyAppointment &appointment,
                    const QString &field, QObject *context,
                    std::function<void(const Value &)> apply) {
    store.getDocument(appointmentDocument(store, appointment),
                      [alive = QPointer<QObject>(context), field, apply = std::move(apply)](
                          const DocumentSnapshot *snapshot, const StoreError *) {
                          if (!alive || !snapshot || !snapshot->exists()) {
                              return;
                          }
                          if (const Value *stored = snapshot->field(field)) {
                              apply(*stored);
                          }
                      });
}

void keepChoice(DocumentStore &store, const TherapyAppointment &appointment, const QString &field,
                Value value) {
    // Only the one field is written, so other kept choices in the document are left alone.
    store.update(appointmentDocument(store, appointment), {{field, std::move(value)}});
}

} // namespace vendara
