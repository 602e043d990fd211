/*
 * Registers the consultation screens with the storyboard as factories, so every scene builds a
 * fresh controller when it is opened. The factories for the four steps call `settings()` at that
 * moment, and the segue names match the scene names.
 */
#include "consultation/ConsultationSteps.h"

#include "consultation/AddDiagnosisViewController.h"
#include "consultation/DiagnosisViewController.h"
#include "consultation/DurationPicker.h"
#include "consultation/ExaminationViewController.h"
#include "consultation/PrescriptionViewController.h"
#include "consultation/SymptomsViewController.h"
#include "platform/ui/Storyboard.h"

namespace vendara {

void registerConsultationSteps(Storyboard &storyboard, DocumentStore &store,
                               std::function<ConsultationSettings()> settings) {
    // The lambdas keep this pointer rather than a copy, so the store must outlive every scene the
    // storyboard can still build.
    DocumentStore *data = &store;
    storyboard.registerScene(QStringLiteral("symptoms"), [data, settings] {
        return new SymptomsViewController(*data, settings());
    });
    storyboard.registerScene(QStringLiteral("examinationScreen"), [data, settings] {
        return new ExaminationViewController(*data, settings());
    });
    storyboard.registerScene(QStringLiteral("diagnosis"), [data, settings] {
        return new DiagnosisViewController(*data, settings());
    });
    storyboard.registerScene(QStringLiteral("prescription"), [data, settings] {
        return new PrescriptionViewController(*data, settings());
    });
    // The period picker takes neither the store nor the settings.
    storyboard.registerScene(QStringLiteral("durationDropDown"), [] { return new DurationPicker; });
    // This key must stay equal to the one `DiagnosisViewController::presentAddDiagnosisPopUp`
    // passes to `instantiateViewController`.
    storyboard.registerScene(QStringLiteral("addDiagnois"),
                             [data] { return new AddDiagnosisViewController(*data); });

    // Each segue is registered under its own name as both identifier and destination scene, which
    // is what the steps' `prepare` methods compare against.
    for (const char *segue :
         {"symptoms", "examinationScreen", "diagnosis", "prescription", "caseSheet"}) {
        storyboard.registerSegue(QLatin1String(segue), QLatin1String(segue));
    }
}

} // namespace vendara
