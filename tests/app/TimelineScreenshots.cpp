// The patient timeline and its progress notes, opened as the doctor does from the day view.
#include "TimelineScreenshots.h"

#include "appointments/DayViewController.h"
#include "platform/ui/NavigationController.h"
#include "support/PenStroke.h"
#include "timeline/CanvasView.h"
#include "timeline/FloatingAddButton.h"
#include "timeline/ProgressNoteViewController.h"
#include "timeline/TimeLineViewController.h"
#include "timeline/TimelineCells.h"

#include <QPushButton>

#include <cmath>

namespace vendara::test {

namespace {

// A line of loose handwriting with the pen, starting at `start`.
void handwrite(QWidget *canvas, QPointF start, qreal length, int seed) {
    // steps is half the length because x advances 2 px per step, so a 520 px line gives 260 steps
    // and 261 points, with x running from start to start+520 plus a wobble of up to 5 px either
    // way.
    const int steps = int(length / 2);
    QList<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        // t moves 0.38 per point and starts at seed, so each line gets its own wobble; y only
        // rises, by up to 10 px above start, because the sine is taken as an absolute value.
        const qreal t = i * 0.38 + seed;
        points.append(
            QPointF(start.x() + i * 2 + 5 * std::sin(t), start.y() - 10 * std::abs(std::sin(t))));
    }
    penStroke(canvas, points);
}

// Polls for up to 10 s until the top controller casts to T and the navigation has stopped
// animating; if time runs out it returns the last cast, which may be null or a controller still
// animating in.
template <typename T> T *waitForTop(NavigationController *navigation) {
    T *top = nullptr;
    waitUntil(
        [&] {
            top = qobject_cast<T *>(navigation->topViewController());
            return top && !navigation->isAnimating();
        },
        10000);
    return top;
}

void tapTitle(TimeLineViewController *screen, int page) {
    CollectionView *strip = screen->titleCollectionView;
    // A title cell that has not been made yet cannot be tapped, so the strip is scrolled until the
    // item's left edge sits at its start, and laid out so that the second lookup can find the
    // cell.
    if (!strip->cellForItem({0, page})) {
        // The doctor swipes the strip along first.
        const auto *attributes =
            strip->collectionViewLayout()->layoutAttributesForItemAtIndexPath({0, page});
        strip->setContentOffset(QPointF(attributes->frame.left(), 0));
        strip->layoutIfNeeded();
    }
    // If the cell still does not exist, nothing is tapped and the caller's screenshot shows the
    // page that was already open.
    if (CollectionViewCell *cell = strip->cellForItem({0, page})) {
        tap(strip->viewport(), cell->geometry().center());
    }
}

} // namespace

void timelineScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    auto *day = driver.showPage<DayViewController>();
    NavigationController *navigation = driver.navigation();
    // With no appointment on the day view there is no patient to open, so no screenshot is taken
    // at all.
    if (!day || !navigation || day->dataSourceArray().isEmpty()) {
        return;
    }
    // Selecting the first appointment pushes that patient's timeline, which the wait below picks
    // up.
    day->dataTableView->selectRow({0, 0});
    auto *timeline = waitForTop<TimeLineViewController>(navigation);
    if (!timeline) {
        return;
    }
    // The patient's visits, filed case sheets and kept notes come from the store.
    waitUntil([&] { return !timeline->storeVisits.empty(); }, 10000);
    settle(800);
    // Each check returns an empty string when the shot is acceptable and a message saying what is
    // missing otherwise.
    save(QStringLiteral("TimeLineViewController-page0"), {[&] {
             return timeline->caseHistoryArray.size() > 3
                        ? QString()
                        : QStringLiteral("the patient's kept notes do not show");
         }});
    // Page 0 is already saved above, so the loop covers pages 1 to PageCount-1, each reached
    // through its title.
    for (int page = 1; page < TimeLineViewController::PageCount; ++page) {
        tapTitle(timeline, page);
        settle(900); // the bar's spring
        if (page == TimeLineViewController::FileGridPage) {
            save(QStringLiteral("TimeLineViewController-page%1").arg(page), {[&] {
                     return !timeline->caseSheetFiles.empty()
                                ? QString()
                                : QStringLiteral("no filed case sheet shows");
                 }});
        } else if (page == 7) {
            save(QStringLiteral("TimeLineViewController-page%1").arg(page), {[&] {
                     return timeline->storeVisits.size() > 1
                                ? QString()
                                : QStringLiteral("the patient's visits do not show");
                 }});
        } else {
            save(QStringLiteral("TimeLineViewController-page%1").arg(page));
        }
    }
    // The strip goes back to page 0 before the add button is tapped.
    tapTitle(timeline, 0);
    settle(900);

    tap(timeline->floatingAddButton());
    settle(1200); // rotation and the menu's fade-in
    save(QStringLiteral("TimeLineViewController-menuOpen"));
    // Row 1 of the floating menu opens a new progress note; if that row is missing, the wait below
    // times out and the function returns.
    if (QWidget *add = timeline->floatingTableView->cellForRow({0, 1})) {
        tap(add);
    }
    auto *note = waitForTop<ProgressNoteViewController>(navigation);
    if (!note || !note->progressNoteCanvas()) {
        return;
    }
    CanvasView *canvas = note->progressNoteCanvas();
    // Six lines of varied length and indent, each paired with its own seed from 3 to 8 so that no
    // two wobble alike.
    const QList<QPair<QPointF, qreal>> lines = {{{60, 60}, 520},  {{60, 100}, 440},
                                                {{60, 140}, 600}, {{60, 180}, 360},
                                                {{80, 230}, 300}, {{60, 280}, 480}};
    int seed = 3;
    for (const auto &[start, length] : lines) {
        handwrite(canvas, start, length, seed++);
    }
    save(QStringLiteral("ProgressNoteViewController-new"));
    tap(note->closeButton);
    waitForTop<TimeLineViewController>(navigation);
    settle(300);
    // The view button on the last case history row reopens a progress note, which is saved and
    // then closed.
    const int last = int(timeline->caseHistoryArray.size()) - 1;
    if (auto *row =
            qobject_cast<caseHistoryCell *>(timeline->pageTableView->cellForRow({0, last}))) {
        tap(row->viewProgressButton);
        if (auto *view = waitForTop<ProgressNoteViewController>(navigation)) {
            save(QStringLiteral("ProgressNoteViewController-view"));
            tap(view->closeButton);
            waitForTop<TimeLineViewController>(navigation);
        }
    }
    // Leaves the timeline and waits for any controller to be on top again, so the next set of
    // screenshots starts from the day view.
    timeline->back();
    waitForTop<ViewController>(navigation);
    settle(200);
}

} // namespace vendara::test
