#pragma once

#include "model/CloudAppointmentData.h"

#include <vector>

namespace vendara {

// The estimate sheet's input, handed over by the screen that opens it.
class EstimationInput {
public:
    virtual ~EstimationInput() = default;
    virtual void setEstimate(const std::vector<Diagnosis> &diagnosis, qint64 amount,
                             qint64 discount) = 0;
};

} // namespace vendara
