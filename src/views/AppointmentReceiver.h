#pragma once
#include "model/CloudAppointmentData.h"
namespace vendara {
// A screen that is handed an appointment by the screen that opens it.
class AppointmentReceiver {
public:
    virtual ~AppointmentReceiver() = default;
    virtual void setAppointment(const CloudAppointmentData &appointment) = 0;
};
} // namespace vendara
