#include "ConsultationSteps.h"

#include "AddDiagnosisViewController.h"
#include "DiagnosisViewController.h"
#include "DurationPicker.h"
#include "ExaminationViewController.h"
#include "PrescriptionViewController.h"
#include "SymptomsViewController.h"
#include "platform/Storyboard.h"

namespace vendara {

void registerConsultationSteps(Storyboard &storyboard, DocumentStore &store,
                               std::function<ConsultationSettings()> settings) {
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
    storyboard.registerScene(QStringLiteral("durationDropDown"), [] { return new DurationPicker; });
    storyboard.registerScene(QStringLiteral("addDiagnois"),
                             [data] { return new AddDiagnosisViewController(*data); });

    for (const char *segue :
         {"symptoms", "examinationScreen", "diagnosis", "prescription", "caseSheet"}) {
        storyboard.registerSegue(QLatin1String(segue), QLatin1String(segue));
    }
}

} // namespace vendara
