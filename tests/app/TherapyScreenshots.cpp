/*
 * Drives the therapy screens from home: four lab tests picked over two regions, an empty exercise
 * plan, four exercises ticked and a search in the chooser, the built plan, its menu and two chosen
 * props. A named shot with a state check follows each step. Each pushed screen is waited for on
 * top of the navigation stack, and when one does not come the function returns, so the later shots
 * are not taken. It ends by waiting up to 5 s for home to be on top again.
 */
#include "TherapyScreenshots.h"
#include "ScreenshotRecorder.h"

#include "AppDriver.h"
#include "ConsultationDriving.h"
#include "therapy/ExerciseSelectionViewController.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/LabRequestViewController.h"
#include "therapy/PropertiesViewController.h"
#include "therapy/TherapyCells.h"

#include <QLineEdit>
#include <QTest>

namespace vendara::test {

namespace {
// Taps the row of a single-section table that shows `text`.
void tapRowWithText(TableView *table, const QString &text) {
    // Only section 0 is scanned, and cells that are not BasicCell are skipped. The first matching
    // row is scrolled into view and tapped. With no match nothing happens, so the shot's state
    // check reports the missing choice.
    for (int row = 0; row < table->numberOfRows(0); ++row) {
        auto *cell = dynamic_cast<BasicCell *>(table->cellForRow({0, row}));
        if (cell && cell->textLabel()->text() == text) {
            table->ensureWidgetVisible(cell->parentWidget(), 0, 0);
            tap(cell);
            return;
        }
    }
}
} // namespace

void therapyScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    NavigationController *navigation = driver.navigation();
    HomeTabBarController *home = driver.home();
    if (!home) {
        return;
    }
    home->performSegue(QStringLiteral("labRequest"), home);
    auto *labs = waitForTop<LabRequestViewController>(navigation);
    if (!labs) {
        return;
    }
    // After picking a region the test list is reloaded for it, so the 600 ms pause comes before
    // searching that list.
    tapRowWithText(labs->regionTableView(), QStringLiteral("Knee"));
    settle(600);
    tapRowWithText(labs->labRequestTableView(), QStringLiteral("X-Ray Knee AP and Lateral (Left)"));
    tapRowWithText(labs->labRequestTableView(), QStringLiteral("MRI Knee (Left)"));
    tapRowWithText(labs->regionTableView(), QStringLiteral("Blood Tests"));
    settle(600);
    tapRowWithText(labs->labRequestTableView(), QStringLiteral("Vitamin D (25-OH)"));
    tapRowWithText(labs->labRequestTableView(), QStringLiteral("C-Reactive Protein"));
    // Two knee tests and two blood tests make the four rows expected in the selected list.
    save(QStringLiteral("LabRequestViewController"), {[&] {
             return labs->selectedLabRequestTableView()->numberOfRows(0) == 4
                        ? QString()
                        : QStringLiteral("not four tests chosen");
         }});

    tap(labs->nextButton());
    auto *plan = waitForTop<ExerciseViewController>(navigation);
    if (!plan) {
        return;
    }
    save(QStringLiteral("ExerciseViewController-empty"), {[&] {
             return plan->selectedExercisesArray.empty() ? QString()
                                                         : QStringLiteral("the plan is not empty");
         }});
    tap(plan->addButton());
    auto *chooser = waitForTop<ExerciseSelectionViewController>(navigation);
    if (!chooser) {
        return;
    }
    // Rows are ticked out of order (3, 2, 5, 8), and the chooser must then report four selected
    // rows.
    for (int row : {3, 2, 5, 8}) {
        tap(chooser->exerciseTableView()->cellForRow({0, row}));
    }
    save(QStringLiteral("ExerciseSelectionViewController"), {[&] {
             return chooser->exerciseTableView()->indexPathsForSelectedRows().size() == 4
                        ? QString()
                        : QStringLiteral("not four exercises ticked");
         }});
    // The search bar is tapped before typing so it has focus for the key clicks.
    tap(chooser->searchBar());
    QTest::keyClicks(chooser->searchBar(), QStringLiteral("stretch"));
    save(QStringLiteral("ExerciseSelectionViewController-search"), {[&] {
             return chooser->searchBar()->text() == QStringLiteral("stretch")
                        ? QString()
                        : QStringLiteral("nothing typed in the search");
         }});
    // The search text is cleared before going back, and the plan is then looked up again on top of
    // the stack.
    chooser->searchBar()->clear();
    tap(chooser->backButton());
    plan = waitForTop<ExerciseViewController>(navigation);
    if (!plan) {
        return;
    }
    tap(plan->nextButton());
    save(QStringLiteral("ExerciseViewController"), {[&] {
             // The plan must hold the four chosen exercises and have a selected exercise for its
             // banner.
             return plan->selectedExercisesArray.size() == 4 && plan->selectedExercise
                        ? QString()
                        : QStringLiteral("no plan of four with a banner");
         }});
    tap(plan->menuButton());
    save(QStringLiteral("ExerciseViewController-menu"), {[&] {
             return plan->menuView()->isVisible() ? QString()
                                                  : QStringLiteral("the menu is closed");
         }});
    tap(plan->propsButton());
    auto *props = waitForTop<PropertiesViewController>(navigation);
    if (!props) {
        return;
    }
    CollectionView *grid = props->propertiesCollectionView();
    // Laying out the grid first lets cellForItem find the tiles. Each tile is tapped at 40, 40
    // inside it, and a tile without a cell is skipped, which the two-selected check then reports.
    grid->layoutIfNeeded();
    for (int item : {1, 4}) {
        if (QWidget *tile = grid->cellForItem({0, item})) {
            tap(tile, QPoint(40, 40));
        }
    }
    save(QStringLiteral("PropertiesViewController"), {[&] {
             return grid->indexPathsForSelectedItems().size() == 2
                        ? QString()
                        : QStringLiteral("not two props chosen");
         }});
    tap(props->doneButton());
    // The confirmation is recorded right after Done. The wait for home on top with no animation
    // leaves the next module starting from home.
    save(QStringLiteral("DoneConfirmation"));
    waitUntil([&] { return navigation->topViewController() == home && !navigation->isAnimating(); },
              5000);
}

} // namespace vendara::test
