#pragma once

#include "CloudAppointmentData.h"

namespace vendara {

// A screen that shows one appointment handed to it before it appears.
struct AppointmentReceiver {
    virtual ~AppointmentReceiver() = default;
    virtual void setAppointment(const CloudAppointmentData &) = 0;
};

} // namespace vendara
