#include "casesheet/CaseSheetScenes.h"

#include "casesheet/CaseSheetViewController.h"
#include "casesheet/EstimationViewController.h"
#include "casesheet/TamselTableViewController.h"
#include "platform/ui/Storyboard.h"
#include "views/AppServices.h"

namespace vendara {

void registerCaseSheetScenes(Storyboard &storyboard, AppServices &services) {
    AppServices *app = &services;
    // The general examination form, from the day view's "Prescription" action.
    storyboard.registerScene(QStringLiteral("tamsel"), [app] {
        return new TamselTableViewController(app->preferences.boolValue(FingerDrawingPreference));
    });
    storyboard.registerSegue(QStringLiteral("tamsel"), QStringLiteral("tamsel"));
    if (!services.documents || !services.files) {
        return;
    }
    storyboard.registerScene(QStringLiteral("caseSheet"), [app] {
        return new CaseSheetViewController(*app->documents, *app->files,
                                           letterheadFromConfiguration(app->configuration));
    });
    // The estimate sheet, opened by the day view once an estimate is confirmed.
    storyboard.registerScene(QStringLiteral("estimationController"), [app] {
        return new EstimationViewController(*app->documents, *app->files,
                                            letterheadFromConfiguration(app->configuration));
    });
}

} // namespace vendara
