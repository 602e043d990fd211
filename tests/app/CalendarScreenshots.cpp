#include "CalendarScreenshots.h"

#include "AppDriver.h"
#include "app/HomePages.h"
#include "calendar/CustomCollectionViewLayout.h"
#include "calendar/MonthViewController.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekGridCells.h"
#include "calendar/WeekViewController.h"

#include <QScrollBar>
#include <QTimeZone>

namespace vendara::test {

namespace {
// Wednesday 23 October 2019, 10:30 in Bengaluru: the week of the sample bookings.
CalendarContext sampleDay() {
    CalendarContext context;
    const QDateTime now =
        QDateTime(QDate(2019, 10, 23), QTime(10, 30), QTimeZone("Asia/Kolkata")).toUTC();
    context.now = [now] { return now; };
    context.timeZone = QStringLiteral("Asia/Kolkata");
    context.locale = QStringLiteral("en_IN");
    return context;
}
} // namespace

void calendarScreenshots(AppDriver &driver, void (*save)(const QString &name)) {
    QList<HomePage> pages;
    for (const HomePage &page : homePages()) {
        if (page.scene == QStringLiteral("weekView") || page.scene == QStringLiteral("monthView")) {
            pages.append(page);
        }
    }
    auto *week = new WeekViewController(sampleDay());
    auto *month = new MonthViewController(sampleDay());
    auto *home = new HomeTabBarController(pages, {week, month});
    NavigationController *navigation = driver.navigation();
    navigation->pushViewController(home, false);
    waitUntil([&] { return home->isAppeared(); });

    save(QStringLiteral("WeekViewController"));
    // Scrolled right and down: the day row and the slot column stay.
    CollectionView *grid = week->weekCollectionView();
    grid->setContentOffset(QPointF(grid->horizontalScrollBar()->maximum(), 300));
    save(QStringLiteral("WeekViewController-scrolled"));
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
        save(QStringLiteral("WeekViewController-options"));
        week->dismiss(false);
        waitUntil([&] { return !week->presentedViewController(); });
    }

    // To the month page through the page chooser, as the doctor goes there.
    if (PageChoser *chooser = driver.openPageChoser()) {
        tap(buttonWithText(chooser, QStringLiteral("Month")));
    }
    waitUntil([&] { return month->isAppeared() && !home->presentedViewController(); });
    save(QStringLiteral("MonthViewController"));
    // March 2020 needs six weeks: the last one is reached by scrolling.
    for (int i = 0; i < 5; ++i) {
        tap(month->nextMonthButton());
    }
    month->calendarCV()->setContentOffset(
        QPointF(0, month->calendarCV()->verticalScrollBar()->maximum()));
    save(QStringLiteral("MonthViewController-sixWeeksScrolled"));

    navigation->popViewController(false);
    waitUntil([&] { return navigation->topViewController() != home; });
}

} // namespace vendara::test
