#pragma once

#include "consultation/ConsultationStep.h"

#include <functional>

namespace vendara {

class DocumentStore;
class Storyboard;

// The consultation's scenes and the segues between its steps:
// "symptoms" -> "examinationScreen" -> "diagnosis" -> "prescription" -> "caseSheet".
// `settings` is asked each time a step opens (the finger-drawing preference may change).
// The "caseSheet" scene itself belongs to the case sheet.
void registerConsultationSteps(Storyboard &storyboard, DocumentStore &store,
                               std::function<ConsultationSettings()> settings);

} // namespace vendara
