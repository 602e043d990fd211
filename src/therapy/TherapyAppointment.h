#pragma once

#include "model/CloudAppointmentData.h"
#include "model/Value.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vendara {

class DocumentStore;

// The appointment a therapy screen was opened for: where its choices are kept, and whose
// patient a printed plan names.
struct TherapyAppointment {
    QString appointmentId;
    QString patientName;
    QString patientId;

    // The day's appointment as the therapy screens know it; none without an identifier.
    static std::optional<TherapyAppointment> from(const CloudAppointmentData &appointment);
};

// A choice kept in `field` of the appointment's document, read once: `apply` runs only while
// `context` lives and the document holds the field.
void readKeptChoice(DocumentStore &store, const TherapyAppointment &appointment,
                    const QString &field, QObject *context,
                    std::function<void(const Value &)> apply);
// Keeps `value` in `field` of the appointment's document; its other fields stay.
void keepChoice(DocumentStore &store, const TherapyAppointment &appointment, const QString &field,
                Value value);

} // namespace vendara
