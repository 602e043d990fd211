#pragma once

#include "model/SampleRecords.h"

#include <vector>

namespace vendara {

// Receives the exercises ticked in the chooser when it closes.
class ExerciseSelectionDelegate {
public:
    virtual ~ExerciseSelectionDelegate() = default;
    virtual void exercisesChosen(const std::vector<exerciseObjectRef> &exercises) = 0;
};

} // namespace vendara
