/*
 * Declares the examination step, whose only input is a notes canvas, plus the patient and symptom
 * data it receives from the symptoms step.
 */
#pragma once

#include "consultation/ConsultationStep.h"
#include "model/CaseSheetRecords.h"

#include <optional>

namespace vendara {

// Second step of a consultation: the examination as free-hand notes on one scribble area.
class ExaminationViewController : public ConsultationStep {
    Q_OBJECT
public:
    ExaminationViewController(DocumentStore &store, ConsultationSettings settings,
                              QWidget *parent = nullptr);

    // Set by the previous step before the screen loads, and passed on in `prepare`.
    caseSheetPatientDetailsRef caseSheetPatientData;
    std::optional<caseSheetSymptoms> caseSheetSymptomData;

    ScribbleCanvas *examinationScribbleSpace() const { return scribbleSpace(); }

    void prepare(const StoryboardSegue &segue, QObject *sender) override;

protected:
    void viewDidLoad() override;
    ConsultationStage draftStage() const override { return ConsultationStage::Examination; }
    void saveDraft(ConsultationDraft &draft) const override;
    void restoreDraft(const ConsultationDraft &draft) override;
};

} // namespace vendara
