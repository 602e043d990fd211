// The day view and what opens from it, on the demo clinic's day.
#include "AppointmentsScreenshots.h"

#include "admin/DemoClinic.h"
#include "admin/DemoHistory.h"
#include "appointments/AppointmentTableViewCell.h"
#include "appointments/DayViewController.h"
#include "appointments/EditCategoryTableViewController.h"
#include "appointments/EstimatePopOverController.h"
#include "appointments/NotesViewController.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "appointments/PatientListViewController.h"
#include "store/FileStoreFactory.h"
#include "store/StoreFactory.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextStream>

namespace vendara::test {

// Opens the document store in Initialize mode, installs the demo photos under data/demo-photos and
// builds today's demo appointments. It also files the earlier visits into the file storage, then
// writes every document with Replace. Returns false at the first failure; only a file-storage
// failure prints its error.
bool loadDemoDay(AppDriver &driver) {
    QString error;
    auto store = openDocumentStore(driver.configuration(), &error, StoreOpenMode::Initialize);
    if (!store) {
        return false;
    }
    const QString photos = driver.path(QStringLiteral("data/demo-photos"));
    if (!DemoClinic::installPhotos(photos, &error)) {
        return false;
    }
    // Counts writes still in flight. Each set adds one and its callback removes one whether or not
    // a StoreError is reported, so reaching zero means every write finished but not that all of
    // them succeeded.
    int pending = 0;
    std::vector<DemoDocument> documents =
        DemoClinic::appointments(QDateTime::currentDateTime(), photos);
    // Earlier visits of some patients, with their case sheets and notes in the file storage,
    // as `vendara-admin demo` makes them (the previous history and the timeline show them).
    std::vector<DemoEarlierVisit> earlier =
        DemoHistory::earlierVisits(documents, QDateTime::currentDateTime());
    // Both the file store and fileAll must succeed; a null store short-circuits before fileAll is
    // called.
    auto files = openFileStore(driver.configuration().filesUrl(), driver.configuration(), &error);
    if (!files || !DemoHistory::fileAll(*files, earlier, QStringLiteral("demo"), &error)) {
        QTextStream(stderr) << "demo history not filed: " << error << '\n';
        return false;
    }
    // The earlier visits' appointment documents are moved into the same list, so the single write
    // loop below stores them together with today's.
    for (DemoEarlierVisit &visit : earlier) {
        documents.push_back(std::move(visit.appointment));
    }
    for (const DemoDocument &document : documents) {
        ++pending;
        store->set(document.ref, document.fields, DocumentStore::SetMode::Replace,
                   [&](const StoreError *) { --pending; });
    }
    // Waits up to 10 seconds for every callback to arrive.
    return waitUntil([&] { return pending == 0; }, 10000);
}

namespace {
// Polls until the presenter shows a controller of type T that has finished appearing. It returns
// the last match seen, so the result may be null on timeout.
template <typename T> T *waitForPresented(ViewController *presenter) {
    T *shown = nullptr;
    waitUntil([&] {
        shown = qobject_cast<T *>(presenter->presentedViewController());
        return shown && shown->isAppeared();
    });
    return shown;
}

// Dismisses without animation, then waits until nothing is presented, so the next screenshot does
// not catch a closing view.
void closePresented(ViewController *presenter) {
    if (presenter->presentedViewController()) {
        presenter->presentedViewController()->dismiss(false);
    }
    waitUntil([&] { return !presenter->presentedViewController(); });
}

// Returns the first row for which test holds, or row 0 when none does, so later screenshots fall
// back to the first appointment rather than failing.
int rowWith(DayViewController *day, const std::function<bool(const CloudAppointmentData &)> &test) {
    for (int row = 0; row < day->dataSourceArray().size(); ++row) {
        if (test(*day->dataSourceArray().at(row))) {
            return row;
        }
    }
    return 0;
}
} // namespace

// Saves one screenshot per state of the day view and of the screens opened from it, in a fixed
// order. It returns without saving anything if the day page or its appointments never appear.
void appointmentsScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    auto *day = driver.showPage<DayViewController>();
    if (!day || !waitUntil([&] { return !day->dataSourceArray().isEmpty(); }, 10000)) {
        return;
    }
    settle(1500); // photos arrive
    save(QStringLiteral("DayViewController"));

    tap(day->checkdInButton);
    settle(2200); // the selector bar's animation
    save(QStringLiteral("DayViewController-checkedIn"));
    tap(day->completedButton);
    settle(2200);
    save(QStringLiteral("DayViewController-completed"));
    tap(day->allButton);
    settle(2200);
    // The end of the day: rows made again from the first rows' widgets.
    day->dataTableView->verticalScrollBar()->setValue(
        day->dataTableView->verticalScrollBar()->maximum());
    settle(800);
    save(QStringLiteral("DayViewController-scrolled"));
    day->dataTableView->verticalScrollBar()->setValue(0);
    settle(300);

    // The first row with status 3 and a non-empty diagnosis, or row 0 if none has them. The same
    // row is used for both swipe screenshots, the category and estimate screens and the details at
    // the end.
    const int consulting = rowWith(day, [](const CloudAppointmentData &a) {
        return a.appointmentStatus == 3 && a.diagnosis && !a.diagnosis->empty();
    });
    // Swipe actions are shown programmatically rather than by dragging, so the screenshot is not
    // timing-dependent. Each side is hidden again before the other is shown.
    day->dataTableView->showSwipeActions({0, consulting}, TableView::Edge::Trailing);
    save(QStringLiteral("DayViewController-swipedLeft"));
    day->dataTableView->hideSwipeActions();
    day->dataTableView->showSwipeActions({0, consulting}, TableView::Edge::Leading);
    save(QStringLiteral("DayViewController-swipedRight"));
    day->dataTableView->hideSwipeActions();

    // Called before selectedObject is read by the two editors opened below.
    day->leadingSwipeActions({0, consulting});
    day->showCategoryEditor(day->selectedObject);
    waitForPresented<EditCategoryTableViewController>(day);
    save(QStringLiteral("EditCategoryTableViewController"));
    closePresented(day);

    day->showEstimatePopover(day->selectedObject);
    // The estimate fields are filled only if the popover actually appeared; the screenshot is
    // taken either way.
    if (auto *estimate = waitForPresented<EstimatePopOverController>(day)) {
        estimate->estimateAmountField->setText(QStringLiteral("4500"));
        estimate->discountPercentageField->setText(QStringLiteral("10"));
    }
    save(QStringLiteral("EstimatePopOverController"));
    closePresented(day);

    const int withNotes = rowWith(day, [](const CloudAppointmentData &a) {
        return !a.appointmentNotes.value_or(QString()).isEmpty();
    });
    // The notes and history screens are captured only when the row's widget is an
    // AppointmentTableViewCell.
    if (auto *cell = qobject_cast<AppointmentTableViewCell *>(
            day->dataTableView->cellForRow({0, withNotes}))) {
        tap(cell->showNoteButton);
        waitForPresented<NotesViewController>(day);
        save(QStringLiteral("NotesViewController"));
        closePresented(day);
        // Previous history is awaited as any presented controller that has appeared, not as a
        // specific type.
        tap(cell->previousHistoryButton);
        waitUntil([&] {
            return day->presentedViewController() && day->presentedViewController()->isAppeared();
        });
        settle(600);
        save(QStringLiteral("PreviousHistoryViewController"));
        closePresented(day);
    }

    tap(day->countButton);
    waitUntil([&] {
        return day->presentedViewController() && day->presentedViewController()->isAppeared();
    });
    settle(600);
    save(QStringLiteral("PatientListViewController"));
    // A waiting patient tapped in the list: their details, not yet to be started.
    NavigationController *navigation = day->navigationController();
    // The first patient in the list is tapped only when the list exists and has a first cell. The
    // details are pushed onto the day's navigation stack and popped before the list is closed.
    if (auto *list = qobject_cast<PatientListViewController *>(day->presentedViewController());
        list && list->patientTableView->cellForRow({0, 0})) {
        tap(list->patientTableView->cellForRow({0, 0}));
        waitUntil([&] {
            return qobject_cast<PatientDetailsTableViewController *>(
                navigation->topViewController());
        });
        settle(1200);
        save(QStringLiteral("PatientDetailsTableViewController-waiting"));
        navigation->popViewController(false);
        settle(300);
    }
    closePresented(day);

    // The first trailing action of the consulting row opens that patient's details on the
    // navigation stack.
    day->dataTableView->showSwipeActions({0, consulting}, TableView::Edge::Trailing);
    tap(day->dataTableView->swipeActionButtons().value(0));
    waitUntil([&] {
        return qobject_cast<PatientDetailsTableViewController *>(navigation->topViewController());
    });
    settle(1200);
    save(QStringLiteral("PatientDetailsTableViewController"));
    navigation->popViewController(false);
}

} // namespace vendara::test
