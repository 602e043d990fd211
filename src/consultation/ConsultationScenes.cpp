/*
 * Registers the consultation steps with a storyboard, provided a document store exists, with
 * settings that are read fresh each time the steps ask for them.
 */
#include "consultation/ConsultationScenes.h"

#include "consultation/ConsultationSteps.h"
#include "views/AppServices.h"

namespace vendara {

void registerConsultationScenes(Storyboard &storyboard, AppServices &services) {
    if (!services.documents) {
        return;
    }
    // The lambda keeps this pointer, so `services` must outlive the registered steps.
    AppServices *app = &services;
    registerConsultationSteps(storyboard, *services.documents, [app] {
        return ConsultationSettings{app->configuration.doctorId(),
                                    app->preferences.boolValue(FingerDrawingPreference),
                                    app->configuration.dataDir() + QStringLiteral("/drafts")};
    });
}

} // namespace vendara
