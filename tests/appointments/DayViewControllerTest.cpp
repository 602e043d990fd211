/*
 * Drives the appointments day view end to end against the fixture's store. Each test seeds
 * appointment documents with putAppointment, then builds the view with showDayView (the first test
 * builds it by hand). It then waits with waitUntil until the snapshot listener has filled
 * dataSourceArray, and only then checks rows, counts, swipe actions and presented controllers.
 * Writes made through tablet.get() reach the view only through that listener, so each check on
 * them waits rather than reading at once. Popovers are found through presentedViewController and
 * pushed screens through the navigation stack, and each is awaited until isAppeared before its
 * widgets are touched.
 */
#include "AppointmentsFixture.h"

#include "appointments/AppointmentTableViewCell.h"
#include "appointments/EditCategoryTableViewController.h"
#include "appointments/EstimatePopOverController.h"
#include "appointments/NotesViewController.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "appointments/PatientListViewController.h"
#include "appointments/PreviousHistoryViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewTag.h"
#include "views/EstimationInput.h"
#include "views/LoadingOverlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace vendara;
using namespace vendara::test;

namespace {
// Builds the diagnosis field in the shape the documents hold it: an array of maps, each with a
// diagnosis_name key, in the order given. An empty list gives an empty array, which the swipe and
// history tests use for a visit with no diagnoses.
Value diagnosisList(const QStringList &names) {
    Value::Array list;
    for (const QString &name : names) {
        list.push_back(Value(Value::Map{{QStringLiteral("diagnosis_name"), Value(name)}}));
    }
    return Value(list);
}

// Collects the action titles in order, so a whole configuration compares against one expected
// list. The optional is dereferenced directly, so it expects a configuration the controller
// actually returned.
QStringList titles(const std::optional<SwipeActionsConfiguration> &configuration) {
    QStringList result;
    for (const ContextualAction &action : configuration->actions) {
        result.append(action.title);
    }
    return result;
}

// Returns the shown cell of section 0 at row; qobject_cast yields null if some other widget sits
// there.
AppointmentTableViewCell *rowCell(DayViewController *day, int row) {
    return qobject_cast<AppointmentTableViewCell *>(day->dataTableView->cellForRow({0, row}));
}
} // namespace

// An empty subclass, so these tests group under the DayView suite while sharing the fixture's
// store, storyboard, window and helpers.
class DayView : public AppointmentsFixture {};

// Builds the window by hand instead of calling showDayView, so the state before the first snapshot
// can be checked: nothing listed and the loading overlay present.
TEST_F(DayView, ShowsTheLoadingOverlayUntilTheFirstSnapshotThenTheDayInDeliveryOrder) {
    // b is written before a, so the a, b order checked below does not come from the order of
    // writing.
    putAppointment(QStringLiteral("b"), {{QStringLiteral("appointment_status"), Value(2)}});
    putAppointment(QStringLiteral("a"), {{QStringLiteral("appointment_status"), Value(3)}});
    // Another day is not listed.
    putAppointment(QStringLiteral("yesterday"),
                   {{QStringLiteral("appointment_date"),
                     Value(Timestamp::fromDateTime(todayRange().start.addSecs(-3600)))}});

    window = new Window;
    window->resize(1024, 768);
    day = qobject_cast<DayViewController *>(
        storyboard.instantiateViewController(QStringLiteral("dayView")));
    window->setRootViewController(new NavigationController(day));
    window->show();
    EXPECT_TRUE(day->dataSourceArray().isEmpty()) << "nothing before the first snapshot";
    EXPECT_NE(viewWithTag(window, LoadingOverlayTag), nullptr);

    // Two rows, not three: the appointment an hour before today's start lies outside todayRange
    // and is not listed.
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 2; }));
    // The overlay counts as gone when it has been removed or merely hidden.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *overlay = viewWithTag(window, LoadingOverlayTag);
        return !overlay || overlay->isHidden();
    }));
    EXPECT_EQ(shownIds(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}))
        << "the first snapshot arrives in the query's order";
    // Only b has status 2, so the count is 1; a, with status 3, is listed but not counted.
    EXPECT_EQ(day->countButton->text(), QStringLiteral("Waiting Patients : 1"));
    EXPECT_EQ(day->dataTableView->numberOfRows(0), 2);
    // startDate and endDate are optionals that hold exactly the bounds of todayRange once today is
    // shown.
    EXPECT_EQ(*day->startDate, todayRange().start);
    EXPECT_EQ(*day->endDate, todayRange().end);
}

TEST_F(DayView, ChangesFromAnotherTabletAreAppliedInPlaceWithoutSorting) {
    putAppointment(QStringLiteral("a"), {{QStringLiteral("appointment_status"), Value(3)}});
    putAppointment(QStringLiteral("c"), {{QStringLiteral("appointment_status"), Value(1)}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 2; }));

    // An addition is appended, even though its identifier sorts first.
    putAppointment(QStringLiteral("0first"), {{QStringLiteral("appointment_status"), Value(2)}},
                   tablet.get());
    // Passing tablet.get() writes through a second client, so the change reaches the day view only
    // through its listener.
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 3; }));
    EXPECT_EQ(shownIds(), (QStringList{"a", "c", "0first"}));
    // 0first has status 2 while a has 3 and c has 1, so the count stays 1 even though a row was
    // added.
    EXPECT_EQ(day->countButton->text(), QStringLiteral("Waiting Patients : 1"));

    // A modification keeps its place; the row shows the new state. Another row, its swipe
    // actions open, is left as it is.
    ASSERT_TRUE(day->dataTableView->showSwipeActions({0, 1}, TableView::Edge::Trailing));
    // Kept so the test can confirm that row 1, with its swipe actions open, is still the same
    // widget after row 0 changes, meaning only row 0 was updated.
    QWidget *other = day->dataTableView->cellForRow({0, 1});
    putAppointment(QStringLiteral("a"),
                   {{QStringLiteral("appointment_status"), Value(2)},
                    {QStringLiteral("patient_first_name"), Value(QStringLiteral("Ravi"))}},
                   tablet.get());
    // Waits on the count, since a modification does not change the list's size; a moving from
    // status 3 to 2 raises the count from 1 to 2.
    ASSERT_TRUE(waitUntil([&] { return day->countButton->text().endsWith(QLatin1String(": 2")); }));
    EXPECT_EQ(shownIds(), (QStringList{"a", "c", "0first"}));
    // Only the first name was written here; the rest of the label comes from the document's other
    // fields.
    EXPECT_EQ(rowCell(day, 0)->nameLabel->text(), QStringLiteral("Ravi Menon (M)"));
    EXPECT_EQ(day->dataTableView->cellForRow({0, 1}), other);
    EXPECT_FALSE(day->dataTableView->swipeActionButtons().isEmpty());

    // A removal keeps the others' order.
    bool removed = false;
    // The completion only sets a flag. The test waits on the list size instead, because the view
    // learns of the removal only through its listener.
    tablet->remove({QStringLiteral("appointments"), QStringLiteral("c")},
                   [&](const StoreError *) { removed = true; });
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 2; }));
    EXPECT_EQ(shownIds(), (QStringList{"a", "0first"}));
}

TEST_F(DayView, FiltersKeepTheirSelectionAcrossSnapshotsAndCountAllWaiting) {
    putAppointment(QStringLiteral("w"), {{QStringLiteral("appointment_status"), Value(2)}});
    putAppointment(QStringLiteral("n"), {{QStringLiteral("appointment_status"), Value(5)}});
    putAppointment(QStringLiteral("d"), {{QStringLiteral("appointment_status"), Value(4)}});
    // An appointment with no status field, so it matches no status filter and shows only under
    // All.
    putAppointment(QStringLiteral("none"), {});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 4; }));

    // Each filter button, the page code that selectedPage reports for it, and the ids that should
    // then be listed.
    struct Case {
        QPushButton *button;
        qint64 code;
        QStringList shown;
    };
    // All reports page 0 and lists all four rows, including none, which has no status.
    const QList<Case> cases = {{day->checkdInButton, 2, {"w"}},
                               {day->noShowButton, 5, {"n"}},
                               {day->completedButton, 4, {"d"}},
                               {day->allButton, 0, {"d", "n", "none", "w"}}};
    for (const Case &c : cases) {
        tap(c.button);
        EXPECT_EQ(day->selectedPage(), c.code);
        EXPECT_EQ(shownIds(), c.shown) << c.button->text().toStdString();
        EXPECT_TRUE(c.button->isChecked());
        // Each tap on a different filter starts a 2000 ms selector animation that ends at that
        // button's x position.
        EXPECT_EQ(day->selectorAnimation()->duration(), 2000);
        EXPECT_EQ(day->selectorAnimation()->endValue().toInt(), c.button->x());
    }

    // The selected filter again: no reload, no animation.
    const int reloads = day->reloadCount();
    // The running animation is stopped first, so a Running state afterwards could only come from
    // this tap.
    day->selectorAnimation()->stop();
    tap(day->allButton);
    EXPECT_EQ(day->reloadCount(), reloads);
    EXPECT_NE(day->selectorAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(day->allButton->isChecked());

    // With no-show on, a new waiting patient is counted but not listed.
    tap(day->noShowButton);
    putAppointment(QStringLiteral("w2"), {{QStringLiteral("appointment_status"), Value(2)}},
                   tablet.get());
    // The count covers every waiting appointment of the day whatever the filter: w and w2 make 2,
    // while only n, with status 5, stays listed.
    ASSERT_TRUE(waitUntil([&] { return day->countButton->text().endsWith(QLatin1String(": 2")); }));
    EXPECT_EQ(shownIds(), (QStringList{"n"}));
}

TEST_F(DayView, SwipeActionsDependOnTheStateAndTheDiagnoses) {
    putAppointment(QStringLiteral("consulting"),
                   {{QStringLiteral("appointment_status"), Value(3)},
                    {QStringLiteral("diagnosis"), diagnosisList({QStringLiteral("Neck pain")})}});
    putAppointment(QStringLiteral("waiting"),
                   {{QStringLiteral("appointment_status"), Value(2)},
                    {QStringLiteral("diagnosis"), Value(Value::Array{})}});
    putAppointment(QStringLiteral("unknown"), {});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 3; }));
    // In this test the rows come as consulting, unknown, waiting, which fixes the row numbers used
    // in cases.
    ASSERT_EQ(shownIds(), (QStringList{"consulting", "unknown", "waiting"}));

    struct Case {
        int row;
        QStringList trailing;
        QStringList leading;
    };
    // The row with status 3 and one diagnosis gets the full sets. The rows with status 2 and an
    // empty diagnosis array, or with no fields at all, get Case Sheet alone and lose Estimate.
    const QList<Case> cases = {
        {0,
         {"Case Sheet", "Prescription", "Exercise", "Lab Request"},
         {"Letters", "Billing", "Estimate", "Category"}},
        // A document without a diagnosis field maps to an empty list.
        {1, {"Case Sheet"}, {"Letters", "Billing", "Category"}},
        {2, {"Case Sheet"}, {"Letters", "Billing", "Category"}},
    };
    for (const Case &c : cases) {
        // Asking for either configuration also sets selectedObject to that row's appointment,
        // which the check at the end of the loop confirms.
        const auto trailing = day->trailingSwipeActions({0, c.row});
        const auto leading = day->leadingSwipeActions({0, c.row});
        EXPECT_EQ(titles(trailing), c.trailing) << c.row;
        EXPECT_EQ(titles(leading), c.leading) << c.row;
        // A full swipe never fires an action, so the buttons must be tapped.
        EXPECT_FALSE(trailing->performsFirstActionWithFullSwipe);
        EXPECT_FALSE(leading->performsFirstActionWithFullSwipe);
        EXPECT_EQ(day->selectedObject, day->dataSourceArray().at(c.row));
    }
    const auto trailing = day->trailingSwipeActions({0, 0});
    // The indexes follow the lists above: trailing 0 is Case Sheet, trailing 3 is Lab Request and
    // leading 3 is Category.
    EXPECT_EQ(trailing->actions[0].backgroundColor, QColor(34, 184, 39));
    EXPECT_EQ(trailing->actions[0].imageName, QStringLiteral("caseSheet"));
    EXPECT_EQ(trailing->actions[3].backgroundColor, QColor(141, 19, 191));
    const auto leading = day->leadingSwipeActions({0, 0});
    EXPECT_EQ(leading->actions[3].backgroundColor, QColor(69, 83, 200));
    EXPECT_EQ(leading->actions[3].imageName, QStringLiteral("editCategory"));

    // Swiping the row open shows the buttons; "Letters" closes the row and does nothing.
    ASSERT_TRUE(day->dataTableView->showSwipeActions({0, 2}, TableView::Edge::Leading));
    QList<QPushButton *> buttons = day->dataTableView->swipeActionButtons();
    // Row 2 has three leading actions (Letters, Billing, Category), so buttons[0] is Letters.
    ASSERT_EQ(buttons.size(), 3);
    tap(buttons[0]);
    // Gives any presentation or push time to start before checking that none did.
    settle(300);
    EXPECT_EQ(day->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

TEST_F(DayView, CaseSheetActionOpensThePatientDetailsOfThatRow) {
    // Row 1 holds b here; it has no status, so its only trailing action is Case Sheet.
    putAppointment(QStringLiteral("a"), {{QStringLiteral("appointment_status"), Value(3)}});
    putAppointment(QStringLiteral("b"), {{QStringLiteral("patient_first_name"), Value("Lena")}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 2; }));
    ASSERT_TRUE(day->dataTableView->showSwipeActions({0, 1}, TableView::Edge::Trailing));
    // value(0) yields null rather than asserting if no button is shown, so a missing button
    // surfaces as the failed wait below.
    tap(day->dataTableView->swipeActionButtons().value(0));
    ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto *details =
        qobject_cast<PatientDetailsTableViewController *>(navigation->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->appointmentDetails->appointmentId, QStringLiteral("b"));
    EXPECT_EQ(details->nameLabel->text(), QStringLiteral("Lena Menon (M)"));
}

TEST_F(DayView, CategoryEditorWritesTheChosenRowOnlyOnSave) {
    putAppointment(QStringLiteral("a"), {{QStringLiteral("case_category"), Value(2)}});
    putAppointment(QStringLiteral("b"), {});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 2; }));

    // Mirrors the Category action: leadingSwipeActions puts the row's appointment into
    // selectedObject, then showCategoryEditor presents the editor for it. Waits until the editor
    // has appeared with a row selected, and returns null if that never happens, so each caller
    // asserts on the result.
    auto open = [&](int row) {
        day->leadingSwipeActions({0, row});
        day->showCategoryEditor(day->selectedObject);
        EditCategoryTableViewController *editor = nullptr;
        waitUntil([&] {
            editor =
                qobject_cast<EditCategoryTableViewController *>(day->presentedViewController());
            return editor && editor->isAppeared() && editor->indexPathForSelectedRow() >= 0;
        });
        return editor;
    };

    // Opened for category 2, the row is selected; cancelling writes nothing.
    EditCategoryTableViewController *editor = open(0);
    ASSERT_NE(editor, nullptr);
    // Half the day view's width by a fixed 830 high.
    EXPECT_EQ(editor->preferredContentSize(), QSize(day->width() / 2, 830));
    // The popover delegate refuses dismissal from outside, so only Cancel or Save close the
    // editor.
    EXPECT_FALSE(day->popoverPresentationControllerShouldDismissPopover(nullptr));
    // The selected row equals the stored category: a, with case_category 2, opens on row 2.
    EXPECT_EQ(editor->indexPathForSelectedRow(), 2);
    editor->tableView->selectRow({0, 4});
    tap(editor->cancelButton);
    ASSERT_TRUE(waitUntil([&] { return !day->presentedViewController(); }));
    // Extra time, so any write issued by Cancel would have landed before the document is read
    // back.
    settle(200);
    EXPECT_EQ(readAppointment(QStringLiteral("a")).at(QStringLiteral("case_category")), Value(2));

    // Choosing another row and saving writes it; the listener brings it back.
    editor = open(0);
    ASSERT_NE(editor, nullptr);
    editor->tableView->selectRow({0, 4});
    tap(editor->saveButton);
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().at(0)->caseCategory == 4; }));

    // Without a category, row 0 is selected and saving untouched writes 0.
    editor = open(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->indexPathForSelectedRow(), 0);
    tap(editor->saveButton);
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().at(1)->caseCategory == 0; }));
    EXPECT_EQ(readAppointment(QStringLiteral("b")).at(QStringLiteral("case_category")),
              Value(qint64(0)));
}

TEST_F(DayView, NotesAreTrimmedUnchangedNotesWriteNothingAndEmptyNotesAlert) {
    putAppointment(QStringLiteral("a"), {{QStringLiteral("notes"), Value(QStringLiteral("Knee"))}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 1; }));
    AppointmentTableViewCell *cell = rowCell(day, 0);
    // a has a note, so its row shows the note button.
    ASSERT_FALSE(cell->showNoteButton->isHidden());

    // Taps row 0's note button and waits for the notes popover to appear; returns null on timeout.
    auto open = [&] {
        tap(rowCell(day, 0)->showNoteButton);
        NotesViewController *notes = nullptr;
        waitUntil([&] {
            notes = qobject_cast<NotesViewController *>(day->presentedViewController());
            return notes && notes->isAppeared();
        });
        return notes;
    };
    NotesViewController *notes = open();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->notesTextView->toPlainText(), QStringLiteral("Knee"));
    // Two thirds of the width, divided first, so a width of 1001 gives 666 rather than 667, by
    // half the height truncated to int.
    EXPECT_EQ(notes->preferredContentSize(), QSize(day->width() / 3 * 2, int(day->height() * 0.5)));

    // Unchanged: closes, writes nothing (the document's version stays).
    const Value::Map before = readAppointment(QStringLiteral("a"));
    tap(notes->saveButton);
    ASSERT_TRUE(waitUntil([&] { return !day->presentedViewController(); }));
    settle(300);
    EXPECT_EQ(readAppointment(QStringLiteral("a")), before);

    // Empty: the alert, the popover stays, nothing written.
    notes = open();
    ASSERT_NE(notes, nullptr);
    // Saving an empty text is rejected with an alert presented on the notes popover itself, not on
    // the day view.
    notes->notesTextView->clear();
    tap(notes->saveButton);
    AlertController *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = qobject_cast<AlertController *>(notes->presentedViewController());
        return alert != nullptr;
    }));
    EXPECT_EQ(alert->title(), QStringLiteral("Changes not saved"));
    EXPECT_EQ(alert->message(),
              QStringLiteral("Kindly enter a valid text in patient notes field."));
    ASSERT_EQ(alert->actions().size(), 1);
    EXPECT_EQ(alert->actions()[0].title, QStringLiteral("OK"));
    tap(alert->buttons().value(0));
    ASSERT_TRUE(waitUntil([&] { return !notes->presentedViewController(); }));
    // After OK the alert closes, but the notes popover stays presented for another try.
    EXPECT_EQ(day->presentedViewController(), notes);

    // Typed with spaces: stored trimmed, and the row shows it through the listener.
    QTest::keyClicks(notes->notesTextView, QStringLiteral("  Left knee, swelling "));
    QTest::keyClick(notes->notesTextView, Qt::Key_Return);
    tap(notes->saveButton);
    ASSERT_TRUE(waitUntil([&] {
        return day->dataSourceArray().at(0)->appointmentNotes ==
               QStringLiteral("Left knee, swelling");
    }));
}

TEST_F(DayView, EstimatePopoverParsesWholeNumbersAndHandsThemBackOnlyOnOk) {
    putAppointment(
        QStringLiteral("a"),
        {{QStringLiteral("diagnosis"),
          diagnosisList({QStringLiteral("Neck pain"), QStringLiteral("Low back pain")})}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 1; }));

    // The estimate sheet arrives with a later screen; stand in for it.
    struct Sheet : ViewController, EstimationInput {
        void setEstimate(const std::vector<Diagnosis> &d, qint64 a, qint64 x) override {
            diagnosis = d;
            amount = a;
            discount = x;
        }
        std::vector<Diagnosis> diagnosis;
        qint64 amount = -1, discount = -1;
    };
    // A QPointer, so the test sees when the pushed sheet is deleted after popping; it stays null
    // while no sheet has been built.
    QPointer<Sheet> sheet;
    storyboard.registerScene(QStringLiteral("estimationController"), [&] {
        sheet = new Sheet;
        return sheet.data();
    });

    // The texts typed into the amount and discount fields, whether OK or Cancel is tapped, and the
    // whole numbers expected in setEstimate.
    struct Case {
        QString amount, discount;
        bool ok;
        qint64 wantAmount, wantDiscount;
    };
    // Traced: "+300" gives 300 and an empty discount 0; "12.5" is not a whole number and gives 0;
    // "-20" keeps its sign while "abc" gives 0; the last case cancels, so nothing is handed on.
    const QList<Case> cases = {{"+300", "", true, 300, 0},
                               {"12.5", "10", true, 0, 10},
                               {"-20", "abc", true, -20, 0},
                               {"500", "5", false, 0, 0}};
    for (const Case &c : cases) {
        ASSERT_TRUE(day->dataTableView->showSwipeActions({0, 0}, TableView::Edge::Leading));
        tap(day->dataTableView->swipeActionButtons().value(2)); // "Estimate"
        EstimatePopOverController *estimate = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            estimate = qobject_cast<EstimatePopOverController *>(day->presentedViewController());
            return estimate && estimate->isAppeared();
        }));
        // The diagnosis names are joined with a bare comma, without a space.
        EXPECT_EQ(estimate->diagnosisLabel->text(), QStringLiteral("Neck pain,Low back pain"));
        // Half the day view's width by a fixed 414 high.
        EXPECT_EQ(estimate->preferredContentSize(), QSize(day->width() / 2, 414));
        QTest::keyClicks(estimate->estimateAmountField, c.amount);
        QTest::keyClicks(estimate->discountPercentageField, c.discount);
        tap(c.ok ? estimate->okButton : estimate->cancelButton);
        ASSERT_TRUE(waitUntil([&] { return !day->presentedViewController(); }));
        settle(100);
        if (c.ok) {
            // OK dismisses the popover, pushes the estimation scene and hands it both diagnoses
            // with the parsed numbers.
            ASSERT_TRUE(sheet) << c.amount.toStdString();
            EXPECT_EQ(navigation->topViewController(), sheet.data());
            EXPECT_EQ(sheet->amount, c.wantAmount) << c.amount.toStdString();
            EXPECT_EQ(sheet->discount, c.wantDiscount);
            EXPECT_EQ(sheet->diagnosis.size(), 2u);
            // Popped without animation and awaited until deleted, so sheet is null again for the
            // next case; the cancel branch relies on that.
            navigation->popViewController(false);
            waitUntilDeleted(sheet);
        } else {
            // Cancel builds no sheet and pushes nothing.
            EXPECT_FALSE(sheet);
            EXPECT_EQ(navigation->viewControllers().size(), 1);
        }
    }
}

TEST_F(DayView, WaitingPatientsAndPreviousHistoryOpenFromTheDayView) {
    // check_in_time is 59 minutes 59 seconds before now and is listed as 59 Mins, so part minutes
    // are dropped.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    putAppointment(QStringLiteral("a"),
                   {{QStringLiteral("appointment_status"), Value(2)},
                    {QStringLiteral("check_in_time"),
                     Value(Timestamp::fromDateTime(now.addSecs(-(59 * 60 + 59))))}});
    // b has status 3 and stays out of the waiting list.
    putAppointment(QStringLiteral("b"), {{QStringLiteral("appointment_status"), Value(3)}});
    putAppointment(QStringLiteral("c"), {{QStringLiteral("appointment_status"), Value(2)},
                                         {QStringLiteral("patient_first_name"), Value("Kenji")}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 3; }));

    tap(day->countButton);
    PatientListViewController *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = qobject_cast<PatientListViewController *>(day->presentedViewController());
        return list && list->isAppeared();
    }));
    // Only a and c have status 2, so the header counts 2.
    EXPECT_EQ(list->headerTitle->text(), QStringLiteral("Waiting Patients (2)"));
    ASSERT_EQ(list->patientTableView->numberOfRows(0), 2);
    auto *first = qobject_cast<waitingPatientCell *>(list->patientTableView->cellForRow({0, 0}));
    EXPECT_EQ(first->patientNameLabel->text(), QStringLiteral("Asha (59 Mins)"));
    EXPECT_TRUE(first->inTimeLabel->text().startsWith(QLatin1String("In time - ")));
    auto *second = qobject_cast<waitingPatientCell *>(list->patientTableView->cellForRow({0, 1}));
    // c has no check_in_time and shows 0 Mins.
    EXPECT_EQ(second->patientNameLabel->text(), QStringLiteral("Kenji (0 Mins)"));
    tap(list->closeButton);
    ASSERT_TRUE(waitUntil([&] { return !day->presentedViewController(); }));

    // Row 2 is c here; the history screen shows that patient's name without the suffix the row
    // shows.
    tap(rowCell(day, 2)->previousHistoryButton);
    PreviousHistoryViewController *history = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        history = qobject_cast<PreviousHistoryViewController *>(day->presentedViewController());
        return history && history->isAppeared();
    }));
    EXPECT_EQ(history->userNameLabel->text(), QStringLiteral("Kenji Menon"));
    // No earlier visits of this patient are stored, so only the four fixed visits are listed.
    EXPECT_EQ(history->numberOfSections(), 4);
    EXPECT_EQ(history->headerText(0), QStringLiteral("First Visit (05 May,2019)"));
    EXPECT_EQ(history->headerText(3), QStringLiteral("Fourth Visit (28 May,2019)"));
    EXPECT_EQ(history->numberOfItems(1), 3);
    // Items are numbered from 1, so item index 1 reads "2. ...".
    EXPECT_EQ(history->itemText(1, 1), QStringLiteral("2. Neck Pain"));
}

TEST_F(DayView, TappingAWaitingPatientOpensTheirDetails) {
    putAppointment(QStringLiteral("a"), {{QStringLiteral("appointment_status"), Value(2)}});
    putAppointment(QStringLiteral("b"), {{QStringLiteral("appointment_status"), Value(3)}});
    putAppointment(QStringLiteral("c"), {{QStringLiteral("appointment_status"), Value(2)},
                                         {QStringLiteral("patient_first_name"), Value("Kenji")}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 3; }));

    tap(day->countButton);
    PatientListViewController *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = qobject_cast<PatientListViewController *>(day->presentedViewController());
        return list && list->isAppeared();
    }));
    // Row 1 of the list is c, the second waiting patient. Tapping it dismisses the list and pushes
    // that appointment's details.
    tap(list->patientTableView->cellForRow({0, 1}));
    ASSERT_TRUE(waitUntil([&] {
        return !day->presentedViewController() && navigation->viewControllers().size() == 2;
    }));
    auto *details =
        qobject_cast<PatientDetailsTableViewController *>(navigation->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->appointmentDetails->appointmentId, QStringLiteral("c"));
    EXPECT_EQ(details->nameLabel->text(), QStringLiteral("Kenji Menon (M)"));
    EXPECT_FALSE(details->startConsultationButton->isEnabled());

    // Back on the day view, closing the list opens nothing.
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 1; }));
    tap(day->countButton);
    ASSERT_TRUE(waitUntil([&] {
        list = qobject_cast<PatientListViewController *>(day->presentedViewController());
        return list && list->isAppeared();
    }));
    tap(list->closeButton);
    ASSERT_TRUE(waitUntil([&] { return !day->presentedViewController(); }));
    settle(200);
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

TEST_F(DayView, PreviousHistoryListsThePatientsEarlierVisitsFromTheStoreFirst) {
    // An en_US device locale, so the header dates can be rebuilt below with an English QLocale.
    DeviceLocale locale("en_US");
    // Every visit is at 09:00 after today's start, so addDays gives whole-day offsets.
    const QDateTime nine = todayRange().start.addSecs(9 * 3600);
    // Writes an appointment for patient daysAgo days before today, adding patient_id and
    // appointment_date to the given fields; a negative daysAgo books a later day.
    auto visit = [&](const QString &id, const QString &patient, int daysAgo, Value::Map more) {
        more[QStringLiteral("patient_id")] = Value(patient);
        more[QStringLiteral("appointment_date")] =
            Value(Timestamp::fromDateTime(nine.addDays(-daysAgo)));
        putAppointment(id, more);
    };
    const QString patient = QStringLiteral("P-1");
    visit(QStringLiteral("today"), patient, 0, {{QStringLiteral("appointment_status"), Value(2)}});
    visit(QStringLiteral("v1"), patient, 1,
          {{QStringLiteral("appointment_status"), Value(4)},
           {QStringLiteral("diagnosis"),
            diagnosisList({QStringLiteral("Neck pain"), QStringLiteral("Low back pain")})},
           {QStringLiteral("complaint"), Value(QStringLiteral("Stiff neck"))}});
    visit(QStringLiteral("v2"), patient, 10,
          {{QStringLiteral("diagnosis"), Value(Value::Array{})},
           {QStringLiteral("complaint"), Value(QStringLiteral("Shoulder pain"))}});
    // v3 has neither a diagnosis nor a complaint, so its section has no items.
    visit(QStringLiteral("v3"), patient, 20, {});
    // Not earlier visits of this patient: a no-show, a later booking, other patients (one whose
    // identifier starts with this one's).
    visit(QStringLiteral("noshow"), patient, 5, {{QStringLiteral("appointment_status"), Value(5)}});
    visit(QStringLiteral("later"), patient, -2, {});
    visit(QStringLiteral("other"), QStringLiteral("P-2"), 3,
          {{QStringLiteral("complaint"), Value(QStringLiteral("Knee"))}});
    visit(QStringLiteral("prefix"), QStringLiteral("P-10"), 2,
          {{QStringLiteral("complaint"), Value(QStringLiteral("Hip"))}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 1; }));

    tap(rowCell(day, 0)->previousHistoryButton);
    PreviousHistoryViewController *history = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        history = qobject_cast<PreviousHistoryViewController *>(day->presentedViewController());
        // Waits for more than four sections, because the four fixed visits alone would already
        // pass a smaller check.
        return history && history->isAppeared() && history->numberOfSections() > 4;
    }));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Builds a header as the history writes it: "Visit (" then the day as two digits, the short
    // month, a comma and the year, then ")".
    auto header = [&](int daysAgo) {
        return QStringLiteral("Visit (") +
               english.toString(nine.addDays(-daysAgo).date(), QStringLiteral("dd MMM,yyyy")) +
               QLatin1Char(')');
    };
    // The three earlier visits of P-1 (v1, v2, v3) come ahead of the four fixed ones. Today's
    // visit, the no-show, the later booking, P-2 and P-10 are left out, and P-10 shows the patient
    // match is exact rather than by prefix.
    ASSERT_EQ(history->numberOfSections(), 3 + 4);
    EXPECT_EQ(history->headerText(0), header(1));
    EXPECT_EQ(history->numberOfItems(0), 2) << "the diagnoses, not the complaint";
    EXPECT_EQ(history->itemText(0, 0), QStringLiteral("1. Neck pain"));
    EXPECT_EQ(history->itemText(0, 1), QStringLiteral("2. Low back pain"));
    EXPECT_EQ(history->headerText(1), header(10));
    EXPECT_EQ(history->numberOfItems(1), 1);
    // v2 has an empty diagnosis array, so its complaint is listed as the only item.
    EXPECT_EQ(history->itemText(1, 0), QStringLiteral("1. Shoulder pain"));
    EXPECT_EQ(history->headerText(2), header(20));
    EXPECT_EQ(history->numberOfItems(2), 0);
    // The fixed visits follow.
    EXPECT_EQ(history->headerText(3), QStringLiteral("First Visit (05 May,2019)"));
    EXPECT_EQ(history->headerText(6), QStringLiteral("Fourth Visit (28 May,2019)"));
    // And the screen shows them in that order.
    QStringList shown;
    // Collects the header labels, named "header", that are shown on the collection's content
    // widget.
    for (QLabel *label : history->historyCollectionView->widget()->findChildren<QLabel *>(
             QStringLiteral("header"))) {
        shown.append(label->text());
    }
    // Compares only the first four: the three store visits and the first fixed one.
    EXPECT_EQ(shown.mid(0, 4), (QStringList{header(1), header(10), header(20),
                                            QStringLiteral("First Visit (05 May,2019)")}));
}

namespace {
// Stands for the screen the "timeline" segue opens: it records the appointment handed over.
class AppointmentScreen : public ViewController, public AppointmentReceiver {
public:
    void setAppointment(const CloudAppointmentData &appointment) override {
        received = appointment;
    }
    // Empty until setAppointment runs, so the test can tell a missing hand-over from a wrong one.
    std::optional<CloudAppointmentData> received;
};
} // namespace

TEST_F(DayView, TappingARowOpensTheTimelineWithThatRowsAppointment) {
    // A scene and a segue both named timeline, so tapping a row pushes an AppointmentScreen.
    storyboard.registerScene(QStringLiteral("timeline"), [] { return new AppointmentScreen; });
    storyboard.registerSegue(QStringLiteral("timeline"), QStringLiteral("timeline"));
    putAppointment(QStringLiteral("a"), {{QStringLiteral("patient_id"), Value("P-1")}});
    putAppointment(QStringLiteral("b"), {{QStringLiteral("patient_id"), Value("P-2")}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 2; }));
    // The row is looked up by id rather than assumed, so the test holds whatever the list order.
    const int row = shownIds().indexOf(QStringLiteral("b"));
    tap(day->dataTableView->cellForRow({0, row}));
    ASSERT_TRUE(waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    // dynamic_cast, because AppointmentScreen declares no Q_OBJECT and qobject_cast could not
    // identify it.
    auto *opened = dynamic_cast<AppointmentScreen *>(navigation->topViewController());
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->received);
    EXPECT_EQ(opened->received->appointmentId, QStringLiteral("b"));
    EXPECT_EQ(opened->received->patientId, QStringLiteral("P-2"));
}

TEST_F(DayView, ShowsAnotherDayLiveUntilTodayBringsItBack) {
    // Times are built in the system zone, so 10:00 on the other day falls inside the range that
    // starts at other.startOfDay(zone).
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = QDateTime::currentDateTime().date();
    const QDate other = today.addDays(9);
    auto at = [&](const QDate &day, int hour) {
        return Value(Timestamp::fromDateTime(QDateTime(day, QTime(hour, 0), zone)));
    };
    putAppointment(QStringLiteral("today"), {{QStringLiteral("appointment_status"), Value(2)}});
    putAppointment(QStringLiteral("later"), {{QStringLiteral("appointment_date"), at(other, 10)},
                                             {QStringLiteral("appointment_status"), Value(1)}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList{"today"}; }));
    // The Today button is hidden while today is shown.
    EXPECT_FALSE(day->todayButton->isVisible());
    const QString todayText = day->dateLabel->text();

    // The waiting filter is kept on the other day.
    tap(day->checkdInButton);
    // Switches the listener to the other day; the waiting filter tapped just before stays
    // selected.
    day->showDay(other);
    EXPECT_EQ(day->shownDay(), other);
    EXPECT_EQ(day->startDate, other.startOfDay(zone));
    EXPECT_NE(day->dateLabel->text(), todayText);
    EXPECT_TRUE(day->todayButton->isVisible());
    ASSERT_TRUE(waitUntil([&] { return day->allAppointmentsArray().size() == 1; }));
    // later has status 1, so with the waiting filter nothing is listed even though
    // allAppointmentsArray holds it, and the count is 0.
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(day->countButton->text(), QStringLiteral("Waiting Patients : 0"));
    // Checked in on another tablet: that day follows, today's listener is gone.
    putAppointment(QStringLiteral("later"),
                   {{QStringLiteral("appointment_date"), at(other, 10)},
                    {QStringLiteral("appointment_status"), Value(2)}},
                   tablet.get());
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList{"later"}; }));
    // today also has status 2, so a count of 1 shows only the other day's appointments are being
    // counted.
    EXPECT_EQ(day->countButton->text(), QStringLiteral("Waiting Patients : 1"));

    // Today restores today's listener and label; the waiting filter is still on, and "today"
    // passes it.
    tap(day->todayButton);
    EXPECT_EQ(day->shownDay(), today);
    EXPECT_EQ(day->dateLabel->text(), todayText);
    EXPECT_FALSE(day->todayButton->isVisible());
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList{"today"}; }));
    // Only today's single appointment is held, not later.
    EXPECT_EQ(day->allAppointmentsArray().size(), 1);
}
