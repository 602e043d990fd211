/*
 * Records screenshots of the calendar pages in two passes. The first builds a home on a static
 * storyboard whose calendar scenes get a fixed clock, time zone and locale, so those shots never
 * depend on the real date. That pass shows the week grid plain, scrolled and with a booking's
 * options, then switches to the month page through the page chooser and scrolls to a six-week
 * month. It pops that home and calls liveCalendarScreenshots, which shows the application's own
 * pages over the store's data for today, briefly adding four bookings to overfill one slot. Each
 * save takes a name and a check that returns an empty string when the shot shows what it should,
 * and a message otherwise.
 */
#include "CalendarScreenshots.h"

#include "AppDriver.h"
#include "ScreenshotRecorder.h"
#include "app/HomePages.h"
#include "app/PageChoser.h"
#include "appointments/DayViewController.h"
#include "calendar/CalendarStoryboard.h"
#include "calendar/CustomCollectionViewLayout.h"
#include "calendar/MonthViewController.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekGridCells.h"
#include "calendar/WeekViewController.h"
#include "model/DocumentStore.h"
#include "platform/ui/Storyboard.h"

#include <QLabel>
#include <QScrollBar>
#include <QTimeZone>

namespace vendara::test {

namespace {
// Wednesday 23 October 2019, 10:30 in Bengaluru: the week of the sample bookings.
CalendarContext sampleDay() {
    // A fixed instant, converted to UTC, makes the calendar scenes always open on the same week.
    CalendarContext context;
    const QDateTime now =
        QDateTime(QDate(2019, 10, 23), QTime(10, 30), QTimeZone("Asia/Kolkata")).toUTC();
    context.now = [now] { return now; };
    context.timeZone = QStringLiteral("Asia/Kolkata");
    context.locale = QStringLiteral("en_IN");
    return context;
}
} // namespace

void calendarScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    // A home of the two calendar pages on the sample day, made the way the application makes
    // its home, so that the page chooser offers exactly these pages.
    static Storyboard board(QStringLiteral("Main"));
    if (!board.hasScene(QStringLiteral("homeTabBar"))) {
        addCalendarScenes(board, sampleDay());
        // Built as the application builds its home, so page order decides the controllers: the
        // week page is expected at index 0 and the month page at 1.
        board.registerScene(QStringLiteral("homeTabBar"), [] {
            const QList<HomePage> pages = availableHomePages(board);
            QList<ViewController *> controllers;
            for (const HomePage &page : pages) {
                controllers.append(board.instantiateViewController(page.scene));
            }
            return new HomeTabBarController(pages, controllers);
        });
        board.registerScene(QStringLiteral("pageChoser"),
                            [] { return new PageChoser(availableHomePages(board)); });
    }
    auto *home = qobject_cast<HomeTabBarController *>(
        board.instantiateViewController(QStringLiteral("homeTabBar")));
    // If the home or either page is not as expected, no calendar shot is taken at all.
    if (!home) {
        return;
    }
    auto *week = qobject_cast<WeekViewController *>(home->viewControllers().value(0));
    auto *month = qobject_cast<MonthViewController *>(home->viewControllers().value(1));
    if (!week || !month) {
        return;
    }
    NavigationController *navigation = driver.navigation();
    // Pushed without animation; the wait lets it appear before the first shot.
    navigation->pushViewController(home, false);
    waitUntil([&] { return home->isAppeared(); });

    CollectionView *grid = week->weekCollectionView();
    save(QStringLiteral("WeekViewController"), {[&] {
             return grid->contentOffset().isNull() ? QString()
                                                   : QStringLiteral("the grid is scrolled");
         }});
    // Scrolled right and down: the day row and the slot column stay.
    grid->setContentOffset(QPointF(grid->horizontalScrollBar()->maximum(), 300));
    save(QStringLiteral("WeekViewController-scrolled"), {[&] {
             return grid->contentOffset().x() > 0 && grid->contentOffset().y() > 0
                        ? QString()
                        : QStringLiteral("the grid did not scroll");
         }});
    grid->setContentOffset(QPointF(0, 0));

    // The options of Meera's booking on Wednesday 09:30.
    grid->layoutIfNeeded();
    if (auto *cell = qobject_cast<ContentCollectionViewCell *>(grid->cellForItem({5, 3}))) {
        tap(cell->name1);
        waitUntil([&] {
            auto *options =
                qobject_cast<PopOverOptionsController *>(week->presentedViewController());
            return options && options->isAppeared();
        });
        save(QStringLiteral("WeekViewController-options"), {[&] {
                 return qobject_cast<PopOverOptionsController *>(week->presentedViewController())
                            ? QString()
                            : QStringLiteral("no options popover");
             }});
        // Dismissed and waited for, so the month switch below starts with nothing presented.
        week->dismiss(false);
        waitUntil([&] { return !week->presentedViewController(); });
    }

    // To the month page through the page chooser, as the doctor goes there.
    if (PageChoser *chooser = driver.openPageChoser()) {
        tap(buttonWithText(chooser, QStringLiteral("Month")));
    }
    waitUntil([&] { return month->isAppeared() && !home->presentedViewController(); });
    save(QStringLiteral("MonthViewController"), {[&] {
             return home->selectedViewController() == month &&
                            home->pageNameLabel()->text() == QStringLiteral("Month")
                        ? QString()
                        : QStringLiteral("the month page is not the one shown");
         }});
    // March 2020 needs six weeks: the last one is reached by scrolling.
    for (int i = 0; i < 5; ++i) {
        tap(month->nextMonthButton());
    }
    month->calendarCV()->setContentOffset(
        QPointF(0, month->calendarCV()->verticalScrollBar()->maximum()));
    save(QStringLiteral("MonthViewController-sixWeeksScrolled"), {[&] {
             return month->calendarCV()->numberOfItemsInSection(0) == 42 &&
                            month->calendarCV()->contentOffset().y() > 0
                        ? QString()
                        : QStringLiteral("not six weeks scrolled to the last");
         }});

    // Pops the storyboard's home so the live pass works on the application's own pages.
    navigation->popViewController(false);
    waitUntil([&] { return navigation->topViewController() != home; });

    liveCalendarScreenshots(driver, save);
}

void liveCalendarScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    // The demo day books one patient per slot: four more beside the day's first make a cell
    // with more names than it shows, for the "+N more" shot; they go again afterwards.
    DocumentStore *store = driver.app->services().documents;
    // Kept to remove the added bookings afterwards.
    std::vector<DocumentRef> busySlot;
    if (store) {
        // Four bookings at 09:00, 09:01, 09:02 and 09:03 today. Fixed document names with Replace
        // mode overwrite the same documents on each run, and pending counts callbacks until every
        // write finished.
        const QDateTime first(QDate::currentDate(), QTime(9, 0));
        const char *names[] = {"Asha", "Noah", "Farah", "Luca"};
        int pending = 0;
        for (int i = 0; i < 4; ++i) {
            busySlot.push_back(store->document(QStringLiteral("appointments"),
                                               QStringLiteral("ScreenshotBusySlot%1").arg(i)));
            ++pending;
            store->set(
                busySlot.back(),
                {{QStringLiteral("appointment_date"),
                  Value(Timestamp::fromDateTime(first.addSecs(i * 60)))},
                 {QStringLiteral("patient_first_name"), Value(QString::fromLatin1(names[i]))},
                 {QStringLiteral("patient_last_name"), Value(QStringLiteral("Walk-in"))}},
                DocumentStore::SetMode::Replace, [&](const StoreError *) { --pending; });
        }
        waitUntil([&] { return pending == 0; });
    }
    // The application's own pages over the demo clinic: today's appointments, live.
    if (auto *week = driver.showPage<WeekViewController>()) {
        waitUntil([&] { return week->storeBookings().size() > 0; });
        // Today's column and its first booked slot in view.
        const QDate today = QDateTime::currentDateTime().date();
        // Column from days since Monday, plus one, at most 6: on a Wednesday, 2 + 1 = 3.
        const int item = std::min(6, int(week->storeBookings().monday().daysTo(today)) + 1);
        // Searches down from row 1 for the first slot with a booking, stopping at row 26.
        int section = 1;
        while (section < 26 && week->storeBookings().at(section, item).empty()) {
            ++section;
        }
        CollectionView *grid = week->weekCollectionView();
        grid->layoutIfNeeded();
        if (CollectionViewLayoutAttributes *cell =
                grid->collectionViewLayout()->layoutAttributesForItemAtIndexPath({section, item})) {
            const QSizeF size = cell->frame.size();
            // Aligns the cell's right edge with the viewport's right edge and leaves two cell
            // heights above it: a frame ending at x 899 in a 600-wide viewport gives an x offset
            // of 300.
            grid->setContentOffset(QPointF(cell->frame.right() + 1 - grid->viewport()->width(),
                                           cell->frame.top() - size.height() * 2));
        }
        save(QStringLiteral("WeekViewController-live"), {[&] {
                 if (week->storeBookings().size() == 0) {
                     return QStringLiteral("no appointment of the store shows");
                 }
                 auto *shown =
                     qobject_cast<ContentCollectionViewCell *>(grid->cellForItem({section, item}));
                 return shown && shown->name1->isVisible()
                            ? QString()
                            : QStringLiteral("today's first booking is not in view");
             }});
        // A full cell's "+N more": every booking of the slot, to choose from.
        auto *full = qobject_cast<ContentCollectionViewCell *>(grid->cellForItem({section, item}));
        // Only a cell showing a "+N more" label in its third name gets the shot; otherwise it is
        // skipped.
        if (full && full->name3->isVisible() && full->name3->text().startsWith(QLatin1Char('+'))) {
            tap(full->name3);
            waitUntil([&] {
                auto *options =
                    qobject_cast<PopOverOptionsController *>(week->presentedViewController());
                return options && options->isAppeared();
            });
            save(QStringLiteral("WeekViewController-moreBookings"), {[&] {
                     auto *options =
                         qobject_cast<PopOverOptionsController *>(week->presentedViewController());
                     // The popover must list the slot's bookings without booking options, more
                     // than three of them.
                     return options && !options->showsOptions() && options->bookings().size() > 3
                                ? QString()
                                : QStringLiteral("the cell's bookings are not listed");
                 }});
            week->dismiss(false);
            waitUntil([&] { return !week->presentedViewController(); });
        }
        grid->setContentOffset(QPointF(0, 0));
    }
    if (store) {
        // Removes the four added bookings and waits for every removal before the month page counts
        // today.
        int pending = 0;
        for (const DocumentRef &ref : busySlot) {
            ++pending;
            store->remove(ref, [&](const StoreError *) { --pending; });
        }
        waitUntil([&] { return pending == 0; });
    }
    if (auto *month = driver.showPage<MonthViewController>()) {
        const QDate today = QDateTime::currentDateTime().date();
        // Waits for today's count to arrive from the store before the shot.
        waitUntil([&] { return month->storeCounts().on(today) > 0; });
        save(QStringLiteral("MonthViewController-live"), {[&] {
                 return month->storeCounts().on(today) > 0
                            ? QString()
                            : QStringLiteral("today shows no appointments of the store");
             }});
    }
    // Ends on the Day page.
    driver.showPage<DayViewController>();
}

} // namespace vendara::test
