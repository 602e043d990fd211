#include "CaseSheetScenes.h"

#include "casesheet/CaseSheetViewController.h"
#include "handoff/AppServices.h"
#include "platform/Storyboard.h"

namespace vendara {

void registerCaseSheetScenes(Storyboard &storyboard, AppServices &services) {
    if (!services.documents || !services.files) {
        return;
    }
    AppServices *app = &services;
    storyboard.registerScene(QStringLiteral("caseSheet"), [app] {
        return new CaseSheetViewController(*app->documents, *app->files,
                                           letterheadFromConfiguration(app->configuration));
    });
}

} // namespace vendara
