#pragma once

#include "model/SampleRecords.h"
#include "model/Value.h"

#include <QString>

#include <vector>

namespace vendara {

// How an appointment document keeps the therapy plan chosen for it: the lab tests in
// "lab_requests" (maps of "request_id", "request_name", "region_name") and the exercises in
// "exercise_plan" (maps of "exercise_id", "exercise_name"); the patient's handout address in
// "exercise_plan_url".
namespace TherapyPlanRecords {

inline const QString LabRequestsField = QStringLiteral("lab_requests");
inline const QString ExercisePlanField = QStringLiteral("exercise_plan");
inline const QString ExercisePlanUrlField = QStringLiteral("exercise_plan_url");

Value labRequestsValue(const std::vector<labRequestObject> &requests);
// The stored tests as the catalogue's own records where one matches (number, name and
// region), else as records made from what was stored. Entries that are not maps are skipped.
std::vector<labRequestObject> labRequestsFrom(const Value &stored,
                                              const std::vector<labRequestObject> &catalogue);

Value exercisePlanValue(const std::vector<exerciseObjectRef> &plan);
// The stored plan as the catalogue's shared exercises where the number matches, else as new
// records with the stored number and name.
std::vector<exerciseObjectRef> exercisePlanFrom(const Value &stored,
                                                const std::vector<exerciseObjectRef> &catalogue);

} // namespace TherapyPlanRecords

} // namespace vendara
