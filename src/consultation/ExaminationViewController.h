#pragma once

#include "model/CaseSheetRecords.h"
#include "ConsultationStep.h"

#include <optional>

namespace vendara {

// Second step of a consultation: the examination as free-hand notes on one scribble area.
class ExaminationViewController : public ConsultationStep {
    Q_OBJECT
public:
    ExaminationViewController(DocumentStore &store, ConsultationSettings settings,
                              QWidget *parent = nullptr);

    caseSheetPatientDetailsRef caseSheetPatientData;
    std::optional<caseSheetSymptoms> caseSheetSymptomData;

    CanvasView *examinationScribbleSpace() const { return scribbleSpace(); }

    void prepare(const StoryboardSegue &segue, QObject *sender) override;

protected:
    void viewDidLoad() override;
};

} // namespace vendara
