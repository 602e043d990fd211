#pragma once

#include <QString>

namespace vendara {

// The appointment a therapy screen was opened for: where its choices are kept, and whose
// patient a printed plan names.
struct TherapyAppointment {
    QString appointmentId;
    QString patientName;
    QString patientId;
};

} // namespace vendara
