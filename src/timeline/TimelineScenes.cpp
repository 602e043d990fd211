#include "TimelineScenes.h"

#include "platform/Storyboard.h"
#include "timeline/ProgressNoteArchive.h"
#include "timeline/ProgressNoteViewController.h"
#include "timeline/TimeLineViewController.h"
#include "views/AppServices.h"

#include <memory>

namespace vendara {

void registerTimelineScenes(Storyboard &storyboard, AppServices &services) {
    AppServices *app = &services;
    // One archive for the run: a note that could not be kept yet outlives its timeline.
    std::shared_ptr<ProgressNoteArchive> archive;
    if (services.documents && services.files) {
        archive = std::make_shared<ProgressNoteArchive>(*services.documents, *services.files);
    }
    storyboard.registerScene(QStringLiteral("timeline"), [app, archive] {
        return new TimeLineViewController(archive.get(), app->signedInDoctor,
                                          app->preferences.boolValue(FingerDrawingPreference));
    });
    storyboard.registerSegue(QStringLiteral("timeline"), QStringLiteral("timeline"));
    // The week grid's options name their segues by title.
    storyboard.registerSegue(QStringLiteral("weekView"), QStringLiteral("Timeline"),
                             QStringLiteral("timeline"), Storyboard::SegueKind::Show);
    storyboard.registerScene(QStringLiteral("progressNote"),
                             [] { return new ProgressNoteViewController; });
    storyboard.registerSegue(QStringLiteral("progressNote"), QStringLiteral("progressNote"));
}

} // namespace vendara
