#pragma once

#include "model/TimelineRecords.h"

#include <vector>

namespace vendara {

// The sample history every timeline starts with.
namespace TimelineSamples {
std::vector<caseHistoryObjetRef> caseHistory();
std::vector<prescriptionObject> prescriptions();
std::vector<labRequests> labRequestList();
std::vector<timelineTreatmentObject> estimates();
std::vector<timelineExerciseObject> exercises();
std::vector<timeLineBillHistoryObject> bills();
std::vector<timeLineFileObject> files();
std::vector<appointmentHistoryObject> appointmentHistory();
} // namespace TimelineSamples

} // namespace vendara
