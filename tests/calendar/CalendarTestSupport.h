#pragma once

#include "calendar/CalendarContext.h"
#include "calendar/WeekGridCells.h"
#include "calendar/WeekViewController.h"
#include "platform/ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/CollectionView.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTimeZone>

#include <functional>
#include <map>
#include <utility>

namespace vendara::test {

// A wall-clock time in `zone` as the instant it names.
inline QDateTime localTime(const char *zone, int y, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(QByteArray(zone))).toUTC();
}

// A device whose clock stands at `now`, in `zone`, speaking US English.
inline CalendarContext fixedContext(const QDateTime &now, const char *zone) {
    CalendarContext context;
    context.now = [now] { return now; };
    context.timeZone = QString::fromLatin1(zone);
    context.locale = QStringLiteral("en_US");
    return context;
}

// Scrolls the whole content into view piece by piece and calls `visit` for every cell shown,
// once per item, at the scroll position where it was first seen. Returns to the start.
inline void
visitAllCells(CollectionView *view,
              const std::function<void(const ItemIndexPath &, CollectionViewCell *)> &visit) {
    std::map<std::pair<int, int>, bool> seen;
    const QSize page = view->viewport()->size();
    const int maxX = view->horizontalScrollBar()->maximum();
    const int maxY = view->verticalScrollBar()->maximum();
    for (int y = 0;; y = std::min(maxY, y + page.height() / 2)) {
        for (int x = 0;; x = std::min(maxX, x + page.width() / 2)) {
            view->setContentOffset(QPointF(x, y));
            for (CollectionViewCell *cell : view->visibleCells()) {
                const ItemIndexPath path = cell->indexPath();
                if (!seen[{path.section, path.item}]) {
                    seen[{path.section, path.item}] = true;
                    visit(path, cell);
                }
            }
            if (x == maxX) {
                break;
            }
        }
        if (y == maxY) {
            break;
        }
    }
    view->setContentOffset(QPointF(0, 0));
}

// A screen alone in a tablet-sized window.
struct ScreenWindow {
    Window window;
    explicit ScreenWindow(ViewController *root, QSize size = QSize(1024, 768)) {
        window.resize(size);
        window.setRootViewController(root);
        window.show();
        waitUntil([root] { return root->isAppeared(); });
    }
};

// The board's week page as the home tab bar holds it: in a navigation stack, in a
// tablet-sized `window`, shown.
inline WeekViewController *showWeekPage(Storyboard &board, Window &window) {
    auto *week = qobject_cast<WeekViewController *>(
        board.instantiateViewController(QStringLiteral("weekView")));
    window.resize(1024, 768);
    window.setRootViewController(new NavigationController(week));
    window.show();
    waitUntil([week] { return week->isAppeared(); });
    return week;
}

// Every body cell's shown names, by (slot row, day column); cells without names left out.
// With `markOutOfHours`, a name outside the clinic's hours ends in " [out]".
inline std::map<std::pair<int, int>, QStringList> weekNamesShown(WeekViewController *week,
                                                                 bool markOutOfHours = false) {
    std::map<std::pair<int, int>, QStringList> shown;
    visitAllCells(
        week->weekCollectionView(), [&](const ItemIndexPath &path, CollectionViewCell *cell) {
            auto *content = qobject_cast<ContentCollectionViewCell *>(cell);
            if (!content) {
                return;
            }
            QStringList names;
            for (QPushButton *name : {content->name1, content->name2, content->name3}) {
                if (!name->isHidden()) {
                    names << name->text() +
                                 (markOutOfHours && ContentCollectionViewCell::isOutOfHours(name)
                                      ? QStringLiteral(" [out]")
                                      : QString());
                }
            }
            if (!names.isEmpty()) {
                shown[{path.section, path.item}] = names;
            }
        });
    return shown;
}

} // namespace vendara::test
