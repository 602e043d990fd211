#pragma once

#include "model/CloudAppointmentData.h"
#include "model/SampleRecords.h"

namespace vendara {

// The week grid's sample appointment as the patient details screen takes an appointment:
// the patient's name (split into given and family name at the first space), age, gender,
// phone, address, last visit, the complaint (shown because the diagnosis list is empty), the
// state, time, notes, severity (when its text is a whole number), flag, amount due,
// category and symptoms. The sample's report ids are not picture addresses, so no report
// thumbnails are handed on.
CloudAppointmentData appointmentFromSample(const appointmentObject &sample);

} // namespace vendara
