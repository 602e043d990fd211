/*
 * Registers the therapy screens with the storyboard: a factory for each scene name and the segues
 * that lead to them. Each factory builds a new controller every time its scene is opened. The
 * lab-request and exercise screens receive the app's document store, and the exercise screen also
 * receives what it needs to print and file the plan. Services are captured by pointer, so they
 * must outlive every later use of these factories.
 */
#include "therapy/TherapyScenes.h"

#include "model/Letterhead.h"
#include "platform/ui/Storyboard.h"
#include "therapy/ExerciseSelectionViewController.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/LabRequestViewController.h"
#include "therapy/PropertiesViewController.h"
#include "views/AppServices.h"
#include "views/LetterheadView.h"

namespace vendara {

void registerTherapyScenes(Storyboard &storyboard, AppServices &services) {
    // A raw pointer is captured instead of the reference, so the lambdas stay copyable; the
    // services object must live as long as the storyboard.
    AppServices *app = &services;
    using Kind = Storyboard::SegueKind;

    storyboard.registerScene(QStringLiteral("labRequest"),
                             [app] { return new LabRequestViewController(app->documents); });
    storyboard.registerScene(QStringLiteral("exercise"), [app] {
        auto *plan = new ExerciseViewController(app->documents);
        // The printed plan carries the case sheet's letterhead and is filed beside it.
        const CaseSheetLetterhead letterhead = letterheadFromConfiguration(app->configuration);
        plan->setPlanPrinting({app->files,
                               app->documents,
                               [letterhead] {
                                   return makeLetterheadView(letterhead.clinicName,
                                                             letterhead.clinicAddress,
                                                             letterhead.clinicContact);
                               },
                               {}});
        return plan;
    });
    storyboard.registerScene(QStringLiteral("exerciseChooser"),
                             [] { return new ExerciseSelectionViewController; });
    storyboard.registerScene(QStringLiteral("propertiesScreen"),
                             [] { return new PropertiesViewController; });

    // From the day view's swipe actions, and on from the lab requests.
    storyboard.registerSegue(QStringLiteral("labRequest"), QStringLiteral("labRequest"));
    storyboard.registerSegue(QStringLiteral("exercise"), QStringLiteral("exercise"));
    storyboard.registerSegue(QStringLiteral("exerciseModule"), QStringLiteral("exercise"));
    storyboard.registerSegue(QStringLiteral("exerciseChooser"), QStringLiteral("exerciseChooser"));
    storyboard.registerSegue(QStringLiteral("propertiesScreen"),
                             QStringLiteral("propertiesScreen"));
    // The week grid's options are named by their titles.
    storyboard.registerSegue(QStringLiteral("weekView"), QStringLiteral("Lab Request"),
                             QStringLiteral("labRequest"), Kind::Show);
    storyboard.registerSegue(QStringLiteral("weekView"), QStringLiteral("Exercise Plan"),
                             QStringLiteral("exercise"), Kind::Show);
}

} // namespace vendara
