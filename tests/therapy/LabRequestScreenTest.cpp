// The lab requests screen driven as a doctor would: regions, ticking tests, deleting chosen
// tests, the selector mark, and leaving by back and next.
#include "TherapyTestSupport.h"

#include "platform/ui/ViewTag.h"
#include "therapy/BannerLayout.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/LabRequestViewController.h"
#include "therapy/SelectorMark.h"
#include "therapy/TherapyCells.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

using namespace vendara;
using namespace vendara::test;

namespace {

// Texts of all rows in section 0; "?" for a row that is not a BasicCell.
QStringList rowTexts(TableView *table) {
    QStringList texts;
    for (int row = 0; row < table->numberOfRows(0); ++row) {
        auto *cell = dynamic_cast<BasicCell *>(table->cellForRow({0, row}));
        texts << (cell ? cell->textLabel()->text() : QStringLiteral("?"));
    }
    return texts;
}

QString rowImage(TableView *table, int row) {
    auto *cell = dynamic_cast<BasicCell *>(table->cellForRow({0, row}));
    // The image name is the tick: "cellSelected" or "cellDeselected".
    return cell ? cell->imageName() : QString();
}

QStringList chosenNames(const LabRequestViewController &screen) {
    QStringList names;
    for (const labRequestObject &test : screen.selectedLabRequestArray) {
        // A test without a name reads as an empty string.
        names << test.requestName.value_or(QString());
    }
    return names;
}

// The delete button of chosen row `row`.
QPushButton *deleteButton(LabRequestViewController *screen, int row) {
    auto *cell =
        dynamic_cast<BasicCell *>(screen->selectedLabRequestTableView()->cellForRow({0, row}));
    // Null when the row is missing or its accessory is not a button.
    return cell ? qobject_cast<QPushButton *>(cell->accessoryView()) : nullptr;
}

int rowOf(TableView *table, const QString &text) {
    // -1 when no row has the text.
    return int(rowTexts(table).indexOf(text));
}

} // namespace

TEST(LabRequestScreen, RegionsOfTheSampleFileAreDistinctSortedAndTheFirstIsChosen) {
    TherapyScene scene;
    auto *screen = scene.open<LabRequestViewController>(QStringLiteral("labRequest"));
    ASSERT_TRUE(screen);
    // Region names come out once each, sorted alphabetically, and the first is selected.
    EXPECT_EQ(rowTexts(screen->regionTableView()),
              (QStringList{"Ankle and Foot", "Blood Tests", "Cervical Spine", "Hip and Pelvis",
                           "Knee", "Lumbar Spine", "Shoulder"}));
    EXPECT_TRUE(screen->regionTableView()->isRowSelected({0, 0}));
    // The tests shown are those of Ankle and Foot, all unticked, with nothing chosen yet.
    EXPECT_EQ(rowTexts(screen->labRequestTableView()),
              (QStringList{"X-Ray Ankle AP and Lateral", "X-Ray Foot AP and Oblique",
                           "Ultrasound Achilles Tendon"}));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rowImage(screen->labRequestTableView(), row), QStringLiteral("cellDeselected"));
    }
    EXPECT_EQ(screen->selectedLabRequestTableView()->numberOfRows(0), 0);
    // The region list starts scrolled to the top.
    EXPECT_EQ(screen->regionTableView()->verticalScrollBar()->value(), 0);
}

TEST(LabRequestScreen, RegionsBAndAAndBListAAndBWithTheTestsOfAFirst) {
    SampleFolder samples;
    // Regions appear as B, A, B in the file, and the last test has no region.
    samples.write("labRequest", R"([
        {"requestId": "1", "requestName": "Test B1", "regionId": "b", "regionName": "B"},
        {"requestId": "2", "requestName": "Test A1", "regionId": "a", "regionName": "A"},
        {"requestId": "3", "requestName": "Test B2", "regionId": "b", "regionName": "B"},
        {"requestId": "4", "requestName": "Nowhere"}
    ])");
    // The capture starts before the screen loads, so messages from loading are caught.
    ConsoleCapture console;
    TherapyScene scene;
    auto *screen = scene.push(new LabRequestViewController(nullptr, samples.path()));
    ASSERT_TRUE(screen);
    // B twice becomes A, B, and with A first its one test is listed.
    EXPECT_EQ(rowTexts(screen->regionTableView()), (QStringList{"A", "B"}));
    EXPECT_EQ(rowTexts(screen->labRequestTableView()), (QStringList{"Test A1"}));
    // The test without a region is not listed anywhere, and the console says which one.
    tapRow(screen->regionTableView(), 1);
    EXPECT_EQ(rowTexts(screen->labRequestTableView()), (QStringList{"Test B1", "Test B2"}));
    // Exactly one console line names the test without a region.
    EXPECT_EQ(console.all().filter(QStringLiteral("Nowhere")).size(), 1)
        << console.all().join('\n').toStdString();
}

TEST(LabRequestScreen, ChoosingATestThenChoosingItAgainLeavesTheChosenListAsBefore) {
    TherapyScene scene;
    auto *screen = scene.open<LabRequestViewController>(QStringLiteral("labRequest"));
    ASSERT_TRUE(screen);
    TableView *tests = screen->labRequestTableView();

    tapRow(tests, 1);
    // A tap ticks a test and adds it to the chosen list.
    EXPECT_EQ(rowImage(tests, 1), QStringLiteral("cellSelected"));
    EXPECT_EQ(rowImage(tests, 0), QStringLiteral("cellDeselected"));
    EXPECT_EQ(rowTexts(screen->selectedLabRequestTableView()),
              (QStringList{"X-Ray Foot AP and Oblique"}));

    // A second tap on the same row unticks it and empties the chosen list again.
    tapRow(tests, 1);
    EXPECT_EQ(rowImage(tests, 1), QStringLiteral("cellDeselected"));
    EXPECT_TRUE(screen->selectedLabRequestArray.empty());
    EXPECT_EQ(screen->selectedLabRequestTableView()->numberOfRows(0), 0);

    // And a third time: chosen again.
    tapRow(tests, 1);
    EXPECT_EQ(chosenNames(*screen), (QStringList{"X-Ray Foot AP and Oblique"}));
}

TEST(LabRequestScreen, SwitchingRegionsKeepsTheChosenTestsAndShowsThemTickedOnReturn) {
    TherapyScene scene;
    auto *screen = scene.open<LabRequestViewController>(QStringLiteral("labRequest"));
    ASSERT_TRUE(screen);
    // Row 2 of Ankle and Foot is Ultrasound Achilles Tendon.
    tapRow(screen->labRequestTableView(), 2);
    tapRow(screen->regionTableView(), rowOf(screen->regionTableView(), QStringLiteral("Knee")));
    tapRow(screen->labRequestTableView(),
           rowOf(screen->labRequestTableView(), QStringLiteral("MRI Knee (Left)")));
    // Chosen tests keep the order of the taps across regions, and the chosen table shows that same
    // list.
    EXPECT_EQ(chosenNames(*screen), (QStringList{"Ultrasound Achilles Tendon", "MRI Knee (Left)"}));
    EXPECT_EQ(rowTexts(screen->selectedLabRequestTableView()), chosenNames(*screen));

    tapRow(screen->regionTableView(), 0);
    // Back in the first region, the test chosen earlier is ticked again.
    EXPECT_EQ(rowImage(screen->labRequestTableView(), 2), QStringLiteral("cellSelected"));
    EXPECT_EQ(rowImage(screen->labRequestTableView(), 0), QStringLiteral("cellDeselected"));
    EXPECT_EQ(chosenNames(*screen).size(), 2);
}

TEST(LabRequestScreen, DeleteButtonsCarryTheTestNumberAndRemoveEveryTestOfThatNumber) {
    SampleFolder samples;
    // The ids "7" and "07" both read as 7; a missing, non-numeric or empty id gives 0.
    samples.write("labRequest", R"([
        {"requestId": "7", "requestName": "Seven", "regionName": "R"},
        {"requestId": "07", "requestName": "Also seven", "regionName": "R"},
        {"requestId": "8", "requestName": "Eight", "regionName": "R"},
        {"requestName": "No number", "regionName": "R"},
        {"requestId": "x12", "requestName": "Not a number", "regionName": "R"},
        {"requestId": "", "requestName": "Empty number", "regionName": "R"}
    ])");
    TherapyScene scene;
    auto *screen = scene.push(new LabRequestViewController(nullptr, samples.path()));
    ASSERT_TRUE(screen);
    for (int row = 0; row < 6; ++row) {
        // All six tests, in the one region R, are chosen.
        tapRow(screen->labRequestTableView(), row);
    }
    struct Case {
        const char *name;
        int tag;
    };
    const Case cases[] = {{"Seven", 7},     {"Also seven", 7},   {"Eight", 8},
                          {"No number", 0}, {"Not a number", 0}, {"Empty number", 0}};
    for (int row = 0; row < 6; ++row) {
        QPushButton *remove = deleteButton(screen, row);
        ASSERT_TRUE(remove) << row;
        EXPECT_EQ(viewTag(remove), cases[row].tag) << cases[row].name;
        // 35 x 35, 55 in from the right, centred in the row.
        const QWidget *cell = remove->parentWidget();
        // For a 60 px row the button's top is (60 - 35) / 2 = 12; an odd difference rounds down.
        EXPECT_EQ(remove->geometry(), QRect(cell->width() - 55, (cell->height() - 35) / 2, 35, 35));
    }

    // Removal goes by tag, so deleting "Also seven" also takes "Seven".
    tap(deleteButton(screen, 1)); // "Also seven": both sevens go
    EXPECT_EQ(chosenNames(*screen),
              (QStringList{"Eight", "No number", "Not a number", "Empty number"}));
    // Row 2 of the chosen list is now "Not a number", tag 0, so all three tests with tag 0 go.
    tap(deleteButton(screen, 2)); // tag 0: every test without a number goes
    EXPECT_EQ(chosenNames(*screen), (QStringList{"Eight"}));
    EXPECT_EQ(rowTexts(screen->selectedLabRequestTableView()), (QStringList{"Eight"}));
    // In the tests list, row 0 "Seven" is unticked and row 2 "Eight" stays ticked.
    EXPECT_EQ(rowImage(screen->labRequestTableView(), 0), QStringLiteral("cellDeselected"));
    EXPECT_EQ(rowImage(screen->labRequestTableView(), 2), QStringLiteral("cellSelected"));
}

TEST(LabRequestScreen, SelectorMarkSpringsToATappedRegionAndFollowsTheListWhileItScrolls) {
    SampleFolder samples;
    QByteArray json = "[";
    for (int i = 0; i < 40; ++i) {
        // Forty regions, each with one test; two-digit region numbers make alphabetical order
        // match numeric order, so "Region 03" is row 3.
        json += QStringLiteral("%1{\"requestId\": \"%2\", \"requestName\": \"Test %2\","
                               " \"regionName\": \"Region %3\"}")
                    .arg(QLatin1String(i ? "," : ""))
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    samples.write("labRequest", json + "]");
    TherapyScene scene;
    auto *screen = scene.push(new LabRequestViewController(nullptr, samples.path()));
    ASSERT_TRUE(screen);
    TableView *regions = screen->regionTableView();
    // The top of a region row in the coordinates of the mark's parent, where the mark's y is read.
    auto topOfRow = [&](int row) {
        return regions->widget()
            ->mapTo(screen->selectorMark()->parentWidget(), regions->rectForRow({0, row}).topLeft())
            .y();
    };
    EXPECT_EQ(screen->selectorMark()->y(), topOfRow(0));

    tapRow(regions, 3);
    // The target is set at once, while the mark is still moving there.
    EXPECT_EQ(screen->selectorTopConstraint(), topOfRow(3));
    // On its way for half a second, then beside the row.
    EXPECT_TRUE(screen->selectorMark()->isAnimating());
    EXPECT_TRUE(waitUntil([&] { return !screen->selectorMark()->isAnimating(); }, 2000));
    EXPECT_EQ(screen->selectorMark()->y(), topOfRow(3));
    EXPECT_EQ(rowTexts(screen->labRequestTableView()), (QStringList{"Test 3"}));

    // Scrolling the list moves the mark with its row at once, without animating.
    regions->verticalScrollBar()->setValue(90);
    EXPECT_FALSE(screen->selectorMark()->isAnimating());
    EXPECT_EQ(screen->selectorMark()->y(), topOfRow(3));
    // The expected value takes rows 52 px high with the list's top at 0 in the mark's parent: 3 ×
    // 52 − 90 = 66.
    EXPECT_EQ(screen->selectorMark()->y(), 3 * 52 - 90);
}

TEST(LabRequestScreen, MissingOrUndecodableFileLeavesTheListsEmpty) {
    struct Case {
        const char *name;
        const char *json; // nullptr: no file
        bool reported;
    };
    // A missing file is silent, while a file that is not an array, or has a number where text
    // belongs, logs one line starting "error:".
    const Case cases[] = {
        {"missing", nullptr, false},
        {"not an array", R"({"requestId": "1"})", true},
        {"number for text", R"([{"requestId": 1, "regionName": "Knee"}])", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SampleFolder samples;
        if (c.json) {
            samples.write("labRequest", c.json);
        }
        ConsoleCapture console;
        TherapyScene scene;
        auto *screen = scene.push(new LabRequestViewController(nullptr, samples.path()));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->regionTableView()->numberOfRows(0), 0);
        EXPECT_EQ(screen->labRequestTableView()->numberOfRows(0), 0);
        EXPECT_EQ(screen->selectedLabRequestTableView()->numberOfRows(0), 0);
        // No region is selected when there are none.
        EXPECT_FALSE(screen->regionTableView()->indexPathForSelectedRow());
        EXPECT_EQ(console.all().filter(QRegularExpression(QStringLiteral("^error:"))).size(),
                  c.reported ? 1 : 0)
            << console.all().join('\n').toStdString();
    }
}

TEST(LabRequestScreen, NextOpensAnEmptyExercisePlanAndBackReturnsToTheTests) {
    TherapyScene scene;
    auto *screen = scene.open<LabRequestViewController>(QStringLiteral("labRequest"));
    ASSERT_TRUE(screen);
    // A test is chosen first, to show that Next still opens the plan with no exercises.
    tapRow(screen->labRequestTableView(), 0);
    tap(screen->nextButton());
    auto *plan = scene.waitForTop<ExerciseViewController>();
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->selectedExercisesArray.empty());
    tap(plan->backButton());
    // Back returns to this same screen with its choice kept.
    ASSERT_EQ(scene.waitForTop<LabRequestViewController>(), screen);
    EXPECT_EQ(chosenNames(*screen), (QStringList{"X-Ray Ankle AP and Lateral"}));
    tap(screen->backButton());
    // Back from the lab requests lands on home, which must also have appeared.
    EXPECT_TRUE(waitUntil([&] {
        return scene.navigation()->topViewController() == scene.home && scene.home->isAppeared();
    }));
}
