/*
 * Registers the storyboard factories for the day view and the screens opened from its rows, and
 * the segues that reach some of them. Each factory dereferences a pointer to AppServices when it
 * runs, so the services have to exist whenever one of these scenes is instantiated. Screens that
 * read or write appointments receive *app->documents. Waiting patients and previous history are
 * built as sized popovers, and their segues use the Present kind; the patientDetails segue is
 * registered with the default kind.
 */
#include "appointments/AppointmentsScenes.h"

#include "appointments/DayViewController.h"
#include "appointments/EditCategoryTableViewController.h"
#include "appointments/EstimatePopOverController.h"
#include "appointments/NotesViewController.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "appointments/PatientListViewController.h"
#include "appointments/PreviousHistoryViewController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Storyboard.h"
#include "views/AppServices.h"

namespace vendara {

namespace {
// A popover opened by a segue: its source is set by the screen that performs it.
ViewController *asPopover(ViewController *screen, const QSize &size) {
    // Arrows point only up or down, so the popover opens above or below its source, never beside
    // it.
    screen->setModalPresentationStyle(ModalPresentationStyle::Popover);
    screen->setPreferredContentSize(size);
    screen->popoverPresentationController()->setPermittedArrowDirections(
        PopoverPresentationController::ArrowUp | PopoverPresentationController::ArrowDown);
    return screen;
}
} // namespace

void registerAppointmentsScenes(Storyboard &storyboard, AppServices &services) {
    // The factories capture this pointer by value and dereference it only when a scene is created.
    AppServices *app = &services;
    using Kind = Storyboard::SegueKind;

    storyboard.registerScene(QStringLiteral("dayView"),
                             [app] { return new DayViewController(*app->documents); });
    storyboard.registerScene(QStringLiteral("patientDetails"),
                             [] { return new PatientDetailsTableViewController; });
    storyboard.registerSegue(QStringLiteral("patientDetails"), QStringLiteral("patientDetails"));

    storyboard.registerScene(QStringLiteral("editCategory"), [app] {
        return new EditCategoryTableViewController(*app->documents);
    });
    storyboard.registerScene(QStringLiteral("estimatePopup"),
                             [] { return new EstimatePopOverController; });
    storyboard.registerScene(QStringLiteral("NotesController"),
                             [app] { return new NotesViewController(*app->documents); });

    storyboard.registerScene(QStringLiteral("waitingPatients"), [] {
        // The waiting list opens at a preferred size of 420x520, and previous history at 600x560.
        return asPopover(new PatientListViewController, QSize(420, 520));
    });
    storyboard.registerSegue(QStringLiteral("waitingPatients"), QStringLiteral("waitingPatients"),
                             Kind::Present);
    storyboard.registerScene(QStringLiteral("previousHistory"), [app] {
        return asPopover(new PreviousHistoryViewController(*app->documents), QSize(600, 560));
    });
    storyboard.registerSegue(QStringLiteral("previousHistory"), QStringLiteral("previousHistory"),
                             Kind::Present);
}

} // namespace vendara
