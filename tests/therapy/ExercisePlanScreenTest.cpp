// The exercise plan, its chooser and the props screen driven as a doctor would.
#include "TherapyTestSupport.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewTag.h"
#include "therapy/DoneConfirmation.h"
#include "therapy/ExerciseCell.h"
#include "therapy/ExerciseSelectionViewController.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/PropertiesViewController.h"
#include "therapy/PropsCollectionCell.h"
#include "therapy/TherapyCells.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace vendara;
using namespace vendara::test;

namespace {

// Names of every row in section 0 in table order; a row that is not an ExerciseCell reads "?" so a
// wrong cell type shows in the failure.
QStringList chooserRows(ExerciseSelectionViewController *chooser) {
    QStringList names;
    TableView *table = chooser->exerciseTableView();
    for (int row = 0; row < table->numberOfRows(0); ++row) {
        auto *cell = dynamic_cast<ExerciseCell *>(table->cellForRow({0, row}));
        names << (cell ? cell->nameLabel()->text() : QStringLiteral("?"));
    }
    return names;
}

// The names of the rows whose tick shows, scrolling each into view as the doctor would.
QStringList tickedRows(ExerciseSelectionViewController *chooser) {
    QStringList names;
    TableView *table = chooser->exerciseTableView();
    for (int row = 0; row < table->numberOfRows(0); ++row) {
        auto *cell = dynamic_cast<ExerciseCell *>(table->cellForRow({0, row}));
        // Each row is scrolled into view, with no margin, before its tick is read, so the check
        // sees each row as the doctor would after scrolling to it.
        table->ensureWidgetVisible(cell->parentWidget(), 0, 0);
        if (cell->isTickHighlighted()) {
            names << cell->nameLabel()->text();
        }
    }
    return names;
}

QStringList names(const std::vector<exerciseObjectRef> &exercises) {
    QStringList list;
    for (const exerciseObjectRef &exercise : exercises) {
        // An exercise without a name reads "(none)".
        list << exercise->exerciseName.value_or(QStringLiteral("(none)"));
    }
    return list;
}

void search(ExerciseSelectionViewController *chooser, const QString &text) {
    QLineEdit *field = chooser->searchBar();
    // The tap focuses the field; select-all and backspace empty it, and the text is then typed key
    // by key. With empty text the field is simply left empty.
    tap(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void tapNamed(ExerciseSelectionViewController *chooser, const QString &name) {
    // The row is looked up in the list as it stands now, so after a search the index counts only
    // the filtered rows. The ASSERT ends only this helper, not the test.
    const int row = int(chooserRows(chooser).indexOf(name));
    ASSERT_GE(row, 0) << name.toStdString();
    tapRow(chooser->exerciseTableView(), row);
}

// The plan opened from home, then its chooser.
struct PlanAndChooser {
    TherapyScene scene;
    // plan and chooser stay null when opening fails, which each test checks through chooser.
    ExerciseViewController *plan = nullptr;
    ExerciseSelectionViewController *chooser = nullptr;

    // The plan reads its catalogue from `samples` (the app's own when empty).
    explicit PlanAndChooser(const QString &samples = {}) {
        // With no sample folder the plan is the scene's "exercise" screen; otherwise it is built
        // without a store and reads the given folder.
        plan = samples.isEmpty() ? scene.open<ExerciseViewController>(QStringLiteral("exercise"))
                                 : scene.show<ExerciseViewController>([samples] {
                                       return new ExerciseViewController(nullptr, samples);
                                   });
        // The chooser is opened only when a plan was shown; otherwise chooser stays null.
        if (plan) {
            openChooser();
        }
    }
    void openChooser() {
        tap(plan->addButton());
        // waitForTop returns the chooser once it is the top screen.
        chooser = scene.waitForTop<ExerciseSelectionViewController>();
    }
    void backToPlan() {
        tap(chooser->backButton());
        scene.waitForTop<ExerciseViewController>();
        // Cleared so no later step uses the chooser that was left.
        chooser = nullptr;
    }
};

int visiblePage(ExerciseViewController *plan) {
    const QList<ItemIndexPath> visible =
        plan->selectedExerciseBannerCV()->indexPathsForVisibleItems();
    // A page counts only when exactly one item is visible; -1 while the banner shows parts of two,
    // or none.
    return visible.size() == 1 ? visible.first().item : -1;
}

QString bannerPicture(ExerciseViewController *plan, int item) {
    CollectionViewCell *cell = plan->selectedExerciseBannerCV()->cellForItem({0, item});
    // Tag 1 marks the picture inside a banner cell; a missing cell or picture gives an empty name.
    QWidget *picture = cell ? viewWithTag(cell, 1) : nullptr;
    return picture ? picture->property("imageName").toString() : QString();
}

} // namespace

TEST(ExerciseChooser, SearchMatchesNamesIgnoringCaseAndClearingRestoresTheCatalogue) {
    PlanAndChooser flow;
    ASSERT_TRUE(flow.chooser);
    const QStringList catalogue = chooserRows(flow.chooser);
    // The app's own catalogue holds nine exercises.
    EXPECT_EQ(catalogue.size(), 9);
    struct Case {
        const char *text;
        QStringList shown;
    };
    // Matching is on any part of the name in any case: "arm" finds "Forearm Curl" as well as "Arm
    // Stretch", and "zzz" empties the list.
    const Case cases[] = {
        {"arm", {"Arm Stretch", "Forearm Curl"}},
        {"ARM", {"Arm Stretch", "Forearm Curl"}},
        {"stretch", {"Arm Stretch", "Hamstring Stretch", "Cat-Camel Stretch"}},
        {"raise", {"Leg Raise", "Calf Raise"}},
        {"zzz", {}},
    };
    for (const Case &c : cases) {
        search(flow.chooser, QString::fromLatin1(c.text));
        EXPECT_EQ(chooserRows(flow.chooser), c.shown) << c.text;
    }
    // Clearing the field brings back the whole catalogue in its first order.
    search(flow.chooser, {});
    EXPECT_EQ(chooserRows(flow.chooser), catalogue);
}

// A catalogue of 60 exercises named "Exercise 1" to "Exercise 60".
void writeLongCatalogue(SampleFolder &samples) {
    // Each object but the first is preceded by a comma; i % 9 picks the thumbnail, so exercise 18
    // uses "exerciseThumbnail-0".
    QByteArray json = "[";
    for (int i = 1; i <= 60; ++i) {
        json += QStringLiteral("%1{\"exerciseId\": %2, \"exerciseName\": \"Exercise %2\","
                               " \"thumbnailUrlString\": \"exerciseThumbnail-%3\"}")
                    .arg(QLatin1String(i > 1 ? "," : ""))
                    .arg(i)
                    .arg(i % 9)
                    .toUtf8();
    }
    samples.write("exercise", json + "]");
}

TEST(ExerciseChooser, TicksStayWithTheirExercisesThroughSearchAndScroll) {
    SampleFolder samples;
    writeLongCatalogue(samples);
    PlanAndChooser flow(samples.path());
    ASSERT_TRUE(flow.chooser);
    // "Exercise 2" is near the top; row 57, the 58th row, is "Exercise 58" far down the list.
    tapNamed(flow.chooser, QStringLiteral("Exercise 2"));
    // Far down the list.
    tapRow(flow.chooser->exerciseTableView(), 57);
    // The chosen list keeps the order of the taps.
    EXPECT_EQ(names(flow.chooser->selectedExercises), (QStringList{"Exercise 2", "Exercise 58"}));

    // Scrolled away and back: the rows are made again, ticked.
    flow.chooser->exerciseTableView()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(tickedRows(flow.chooser), (QStringList{"Exercise 2", "Exercise 58"}));

    // "exercise 5" leaves Exercise 5 and 50 to 59; of the two ticked only Exercise 58 is among
    // them, and its tick must follow it to its new row.
    search(flow.chooser, QStringLiteral("exercise 5"));
    EXPECT_EQ(tickedRows(flow.chooser), (QStringList{"Exercise 58"}));
    search(flow.chooser, {});
    EXPECT_EQ(tickedRows(flow.chooser), (QStringList{"Exercise 2", "Exercise 58"}));
}

TEST(ExerciseChooser, ScrollsWithTheAppsThinScrollBar) {
    SampleFolder samples;
    writeLongCatalogue(samples);
    PlanAndChooser flow(samples.path());
    ASSERT_TRUE(flow.chooser);
    TableView *table = flow.chooser->exerciseTableView();
    QScrollBar *bar = table->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Halfway down, so the handle sits away from both ends of the bar.
    bar->setValue(bar->maximum() / 2);
    // A slim bar: the rows keep nearly the whole width.
    EXPECT_LE(bar->width(), 9);
    EXPECT_GE(table->viewport()->width(), table->width() - 9);
    // No groove and no arrows: away from the handle the bar's column shows the white list.
    const QImage shot = table->grab().toImage();
    // One pixel column down the middle of the bar, in the table's own image.
    const int x = bar->mapTo(table, bar->rect().center()).x();
    int white = 0;
    int dark = 0;
    // Pixels with lightness 250 or more count as white, under 200 as dark; those between count as
    // neither.
    for (int y = 0; y < shot.height(); ++y) {
        const QColor pixel = shot.pixelColor(x, y);
        white += pixel.lightness() >= 250;
        dark += pixel.lightness() < 200;
    }
    // Over half white means no groove behind the bar; over 20 dark pixels is the handle; under a
    // third keeps the handle well short of the bar's length.
    EXPECT_GT(white, shot.height() / 2);
    EXPECT_GT(dark, 20); // the handle
    EXPECT_LT(dark, shot.height() / 3);
}

TEST(ExerciseChooser, UntickingRemovesOnlyTheFirstEqualExercise) {
    PlanAndChooser flow;
    ASSERT_TRUE(flow.chooser);
    // The plan holds Leg Raise twice (as a list handed over may).
    const std::vector<exerciseObjectRef> all = *flow.plan->allExercises;
    flow.backToPlan();
    // Catalogue order has Arm Stretch at 0 and Leg Raise at 2, so the plan gets Leg Raise, Arm
    // Stretch, Leg Raise; the chooser shows each ticked once, in catalogue order.
    flow.plan->exercisesChosen({all[2], all[0], all[2]});
    flow.openChooser();
    ASSERT_TRUE(flow.chooser);
    EXPECT_EQ(tickedRows(flow.chooser), (QStringList{"Arm Stretch", "Leg Raise"}));
    // Unticking takes out only the first Leg Raise: Leg Raise, Arm Stretch, Leg Raise becomes Arm
    // Stretch, Leg Raise.
    tapNamed(flow.chooser, QStringLiteral("Leg Raise"));
    EXPECT_EQ(names(flow.chooser->selectedExercises), (QStringList{"Arm Stretch", "Leg Raise"}));
}

TEST(ExercisePlan, BackFromTheChooserHandsTheTickedListToThePlanAndItsBanner) {
    PlanAndChooser flow;
    ASSERT_TRUE(flow.chooser);
    // A plan opened from home starts with nothing chosen.
    EXPECT_TRUE(flow.plan->selectedExercisesArray.empty());
    for (const char *name : {"Leg Raise", "Arm Stretch", "Chin Tuck"}) {
        tapNamed(flow.chooser, QString::fromLatin1(name));
    }
    flow.backToPlan();

    ExerciseViewController *plan = flow.plan;
    // The plan's rows keep the order in which the exercises were ticked, not catalogue order.
    EXPECT_EQ(names(plan->selectedExercisesArray),
              (QStringList{"Leg Raise", "Arm Stretch", "Chin Tuck"}));
    TableView *rows = plan->exerciseTableView();
    ASSERT_EQ(rows->numberOfRows(0), 3);
    auto *first = dynamic_cast<BasicCell *>(rows->cellForRow({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->text(), QStringLiteral("Leg Raise"));
    EXPECT_EQ(first->imageName(), QStringLiteral("exerciseThumbnail-2"));
    // The first row is selected on return and drives the banner.
    EXPECT_TRUE(rows->isRowSelected({0, 0}));
    // Leg Raise has four pictures, shown by number.
    EXPECT_EQ(plan->selectedExerciseBannerCV()->numberOfItemsInSection(0), 4);
    // Laid out first so the banner's cells exist when bannerPicture reads them.
    plan->selectedExerciseBannerCV()->layoutIfNeeded();
    EXPECT_EQ(bannerPicture(plan, 0), QStringLiteral("tempCollectionCell-0"));

    // Another row: its pictures.
    tapRow(rows, 2);
    // Row 2 selects Chin Tuck, and the banner swaps to its two pictures.
    EXPECT_EQ(plan->selectedExercise->exerciseName, QStringLiteral("Chin Tuck"));
    EXPECT_EQ(plan->selectedExerciseBannerCV()->numberOfItemsInSection(0), 2);

    // Back to the chooser and out again: the row chosen keeps its banner.
    flow.openChooser();
    ASSERT_TRUE(flow.chooser);
    // The chooser shows its ticks in catalogue order, while the plan keeps its own order.
    EXPECT_EQ(tickedRows(flow.chooser), (QStringList{"Arm Stretch", "Leg Raise", "Chin Tuck"}));
    flow.backToPlan();
    // Going back with the same exercises does not move the selection back to the first row.
    EXPECT_EQ(plan->selectedExercise->exerciseName, QStringLiteral("Chin Tuck"));
}

TEST(ExercisePlan, PlanRowsFallBackToTheDefaultThumbnailAndName) {
    SampleFolder samples;
    // The first entry has no name, thumbnail or pictures.
    samples.write("exercise", R"([{"exerciseId": 1}, {"exerciseId": 2, "exerciseName": "Named"}])");
    PlanAndChooser flow(samples.path());
    ASSERT_TRUE(flow.chooser);
    // The chooser shows "Empty" for a missing name while the plan row below shows "Exercise Name";
    // the thumbnail falls back to number 9.
    EXPECT_EQ(chooserRows(flow.chooser), (QStringList{"Empty", "Named"}));
    tapRow(flow.chooser->exerciseTableView(), 0);
    flow.backToPlan();
    auto *row = dynamic_cast<BasicCell *>(flow.plan->exerciseTableView()->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textLabel()->text(), QStringLiteral("Exercise Name"));
    EXPECT_EQ(row->imageName(), QStringLiteral("exerciseThumbnail-9"));
    // No picture list: an empty banner.
    EXPECT_EQ(flow.plan->selectedExerciseBannerCV()->numberOfItemsInSection(0), 0);
}

TEST(ExercisePlan, BannerPagingWrapsForwardsAndStopsBackwards) {
    PlanAndChooser flow;
    ASSERT_TRUE(flow.chooser);
    tapNamed(flow.chooser, QStringLiteral("Arm Stretch")); // three pictures
    flow.backToPlan();
    ExerciseViewController *plan = flow.plan;
    ASSERT_EQ(visiblePage(plan), 0);
    // Each press is followed by a wait, because visiblePage reads -1 until a single item fills the
    // banner again.
    auto page = [&](QPushButton *button, int expected) {
        tap(button);
        return waitUntil([&] { return visiblePage(plan) == expected; }, 2000);
    };
    // The buttons carry their step as a tag: -1 back, 1 forward.
    EXPECT_EQ(viewTag(plan->previousButton()), -1);
    EXPECT_EQ(viewTag(plan->nextButton()), 1);
    // From page 0 Previous stays on 0, while Next from the last of three pictures goes round to 0.
    EXPECT_TRUE(page(plan->previousButton(), 0)) << "no wrap backwards";
    EXPECT_TRUE(page(plan->nextButton(), 1));
    EXPECT_TRUE(page(plan->nextButton(), 2));
    EXPECT_EQ(bannerPicture(plan, 2), QStringLiteral("tempCollectionCell-2"));
    EXPECT_TRUE(page(plan->nextButton(), 0)) << "wraps to the first";
    EXPECT_TRUE(page(plan->previousButton(), 0));
    // Centred: the page fills the banner exactly.
    const QList<CollectionViewCell *> shown = plan->selectedExerciseBannerCV()->visibleCells();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->geometry(), plan->selectedExerciseBannerCV()->viewport()->rect());
}

TEST(ExercisePlan, MenuOpensAndClosesAndLeadsToTheProps) {
    TherapyScene scene;
    auto *plan = scene.open<ExerciseViewController>(QStringLiteral("exercise"));
    ASSERT_TRUE(plan);
    // The hide-menu gesture is on only while the menu is open.
    EXPECT_FALSE(plan->menuView()->isVisible());
    EXPECT_FALSE(plan->isHideMenuGestureEnabled());
    tap(plan->menuButton());
    EXPECT_TRUE(plan->menuView()->isVisible());
    EXPECT_TRUE(plan->isHideMenuGestureEnabled());
    tap(plan->menuButton());
    EXPECT_FALSE(plan->menuView()->isVisible());
    EXPECT_FALSE(plan->isHideMenuGestureEnabled());

    // A tap beside the open menu closes it and does nothing else.
    tap(plan->menuButton());
    // 20 px in from the plan's bottom left, taken as clear of the menu; the tap goes to whatever
    // child lies there, as a finger's would.
    const QPoint beside(20, plan->height() - 20);
    QWidget *under = plan->childAt(beside);
    ASSERT_TRUE(under);
    tap(under, under->mapFrom(plan, beside));
    EXPECT_FALSE(plan->menuView()->isVisible());
    EXPECT_FALSE(plan->isHideMenuGestureEnabled());
    // The tap did not also act on the widget under it: the plan is still the top screen.
    EXPECT_EQ(scene.navigation()->topViewController(), plan);

    tap(plan->menuButton());
    tap(plan->propsButton());
    auto *props = scene.waitForTop<PropertiesViewController>();
    ASSERT_TRUE(props);
    tap(props->backButton());
    // Back from the props returns to this same plan, not a new one.
    EXPECT_EQ(scene.waitForTop<ExerciseViewController>(), plan);
}

TEST(PropsScreen, SixPropsInOrderWithTheirPicturesAndSeveralStaySelected) {
    TherapyScene scene;
    auto *plan = scene.open<ExerciseViewController>(QStringLiteral("exercise"));
    ASSERT_TRUE(plan);
    // The props are reached by the segue directly, without the menu.
    plan->performSegue(QStringLiteral("propertiesScreen"), plan);
    auto *props = scene.waitForTop<PropertiesViewController>();
    ASSERT_TRUE(props);
    CollectionView *grid = props->propertiesCollectionView();
    grid->layoutIfNeeded();
    // Each tile's picture is named after its prop, and its add button's tag is its index.
    const QStringList expected{"Unique Decor", "Yoga Belt",  "Strauss",
                               "Vector X",     "Meditation", "Kobo WTA-3"};
    ASSERT_EQ(grid->numberOfItemsInSection(0), 6);
    for (int item = 0; item < 6; ++item) {
        auto *tile = qobject_cast<PropsCollectionCell *>(grid->cellForItem({0, item}));
        ASSERT_TRUE(tile) << item;
        EXPECT_EQ(tile->nameLabel()->text(), expected[item]);
        EXPECT_EQ(tile->propImageView()->property("imageName").toString(), expected[item]);
        EXPECT_FALSE(tile->propImageView()->image().isNull()) << "a picture for " << item;
        EXPECT_EQ(viewTag(tile->addButton()), item);
    }
    for (int item : {0, 2, 5}) {
        // Taps land 30 px in from each tile's top left; selection adds tiles rather than replacing
        // the last one.
        tap(grid->cellForItem({0, item}), QPoint(30, 30));
    }
    // Selected paths come back in item order.
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (QList<ItemIndexPath>{{0, 0}, {0, 2}, {0, 5}}));
    for (int item = 0; item < 6; ++item) {
        auto *tile = qobject_cast<PropsCollectionCell *>(grid->cellForItem({0, item}));
        EXPECT_EQ(tile->selectionIndicator()->isVisible(), item == 0 || item == 2 || item == 5);
    }
    // A second tap takes one back.
    tap(grid->cellForItem({0, 2}), QPoint(30, 30));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (QList<ItemIndexPath>{{0, 0}, {0, 5}}));
}

TEST(DoneConfirmation, DoneShowsThePictureForTwoSecondsThenReturnsToTheRoot) {
    // Both screens are run, each in a fresh scene; SCOPED_TRACE names the one that failed.
    for (const char *which : {"plan", "props"}) {
        SCOPED_TRACE(which);
        TherapyScene scene;
        auto *plan = scene.open<ExerciseViewController>(QStringLiteral("exercise"));
        ASSERT_TRUE(plan);
        QPushButton *done = plan->doneButton();
        ViewController *screen = plan;
        if (QString::fromLatin1(which) == QStringLiteral("props")) {
            plan->performSegue(QStringLiteral("propertiesScreen"), plan);
            auto *props = scene.waitForTop<PropertiesViewController>();
            ASSERT_TRUE(props);
            done = props->doneButton();
            screen = props;
        }
        // The clock starts before the tap, so the wait is measured from it.
        QElapsedTimer clock;
        clock.start();
        tap(done);
        auto *overlay = scene.window.findChild<DoneConfirmation *>();
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->isVisible());
        // The whole window: the navigation bar is dimmed with the screen.
        EXPECT_EQ(overlay->geometry(), scene.window.rect());
        const QImage shot = scene.window.grab().toImage();
        const QWidget *bar = scene.navigation()->navigationBar();
        // 4 px in from the bar's top right; lightness below 140 there means the overlay darkens
        // the bar.
        const QPoint inBar = bar->mapTo(&scene.window, QPoint(bar->width() - 4, 4));
        EXPECT_LT(shot.pixelColor(inBar).lightness(), 140) << "the bar is not dimmed";
        EXPECT_LT(shot.pixelColor(screen->mapTo(&scene.window, QPoint(4, screen->height() - 4)))
                      .lightness(),
                  140);
        auto *picture = overlay->findChild<ImageView *>(QStringLiteral("popUpImage"));
        ASSERT_TRUE(picture);
        // A 500 by 500 picture centred in the overlay.
        EXPECT_EQ(picture->size(), QSize(500, 500));
        EXPECT_EQ(picture->geometry().center(), overlay->rect().center());
        EXPECT_FALSE(picture->image().isNull());

        // At 1.5 s the screen is still up; the return must come no sooner than 2 s after the tap
        // and within 3 s more.
        settle(1500);
        EXPECT_EQ(scene.navigation()->topViewController(), screen) << "still waiting";
        ASSERT_TRUE(
            waitUntil([&] { return scene.navigation()->topViewController() == scene.home; }, 3000));
        EXPECT_GE(clock.elapsed(), 2000);
        // The overlay is gone once home is shown.
        EXPECT_FALSE(scene.window.findChild<DoneConfirmation *>());
    }
}

TEST(DoneConfirmation, ReturnsToTheHomePagesAboveTheLoginScreenNotToTheLoginScreen) {
    TherapyScene scene; // its root plays the login screen
    auto *homePages = new TabBarController;
    homePages->setViewControllers({new ViewController});
    // The stack becomes login root, home pages, plan, then props.
    scene.push(homePages);
    auto *plan = qobject_cast<ExerciseViewController *>(
        scene.board.instantiateViewController(QStringLiteral("exercise")));
    ASSERT_TRUE(scene.push(plan));
    plan->performSegue(QStringLiteral("propertiesScreen"), plan);
    auto *props = scene.waitForTop<PropertiesViewController>();
    ASSERT_TRUE(props);
    tap(props->doneButton());
    // Done stops at the tab bar controller, the first screen above the root, leaving the stack as
    // root and home pages.
    ASSERT_TRUE(
        waitUntil([&] { return scene.navigation()->topViewController() == homePages; }, 4000));
    EXPECT_EQ(scene.navigation()->viewControllers(),
              (QList<ViewController *>{scene.home, homePages}));
}
