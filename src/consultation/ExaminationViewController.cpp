/*
 * Shows the examination step as a single notes area. When the step moves on, the notes become the
 * examination data passed to the diagnosis step, along with the patient and symptom data handed in
 * from before.
 */
#include "consultation/ExaminationViewController.h"

#include "consultation/DiagnosisViewController.h"
#include "consultation/StepTable.h"
#include "platform/ui/Storyboard.h"

#include <QBoxLayout>

namespace vendara {

ExaminationViewController::ExaminationViewController(DocumentStore &store,
                                                     ConsultationSettings settings, QWidget *parent)
    : ConsultationStep(tr("Examination"), store, std::move(settings), parent) {
    setObjectName(QStringLiteral("ExaminationViewController"));
    setNextStep(tr("Diagnosis"), QStringLiteral("diagnosis"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(
        makeScribblePanel(tr("On examination"), QStringLiteral("examinationScribbleSpace")));
}

// Fills the patient line only when the previous step handed in a patient.
void ExaminationViewController::viewDidLoad() {
    ConsultationStep::viewDidLoad();
    if (caseSheetPatientData) {
        setPatientLine(patientLine(caseSheetPatientData->name(), caseSheetPatientData->age(),
                                   caseSheetPatientData->gender()));
    }
}

// Acts only on the "diagnosis" segue to a diagnosis controller. The draft is handed on first, then
// the patient, symptoms and the notes' drawing and height.
void ExaminationViewController::prepare(const StoryboardSegue &segue, QObject *) {
    if (segue.identifier() != QLatin1String("diagnosis")) {
        return;
    }
    auto *diagnosis = qobject_cast<DiagnosisViewController *>(segue.destination());
    if (!diagnosis) {
        return;
    }
    handOnDraft(segue);
    const ScribbleNote note = noteFromScribble(scribbleSpace()->drawing());
    diagnosis->caseSheetPatientData = caseSheetPatientData;
    diagnosis->caseSheetSymptomData = caseSheetSymptomData;
    diagnosis->caseSheetExaminationData = caseSheetExamination{note.drawing, note.height};
}

// Only the notes drawing is saved, since the notes are all this step records.
void ExaminationViewController::saveDraft(ConsultationDraft &draft) const {
    draft.examinationNotes = scribbleSpace()->drawing();
}

void ExaminationViewController::restoreDraft(const ConsultationDraft &draft) {
    scribbleSpace()->setDrawing(draft.examinationNotes);
}

} // namespace vendara
