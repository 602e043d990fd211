#include "timeline/TimelineScenes.h"

#include "platform/ui/Storyboard.h"
#include "timeline/CaseSheetViewer.h"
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
    std::shared_ptr<CaseSheetViewer> viewer;
    if (services.documents && services.files) {
        archive = std::make_shared<ProgressNoteArchive>(*services.documents, *services.files);
        // Sheets fetched for the viewer stay in the data folder, owner-only.
        viewer = std::make_shared<CaseSheetViewer>(*services.files,
                                                   services.configuration.dataDir() +
                                                       QStringLiteral("/case-sheets-opened"));
    }
    storyboard.registerScene(QStringLiteral("timeline"), [app, archive, viewer] {
        auto *timeline =
            new TimeLineViewController(archive.get(), app->signedInDoctor,
                                       app->preferences.boolValue(FingerDrawingPreference));
        timeline->setCaseSheetViewer(viewer.get());
        return timeline;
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
