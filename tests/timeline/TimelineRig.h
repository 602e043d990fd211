/*
 * Test harness for driving the timeline screen. The constructor builds a storyboard with a
 * timeline scene and a progress-note scene joined by a segue. It shows a 1024x768 window whose
 * root is a navigation controller over a blank screen. open pushes a timeline onto that stack and
 * stores it, so call open before backOnTimeline, which compares the top screen against the stored
 * timeline. tapTitle can reach a strip title that is off screen by scrolling the strip to it
 * first.
 */
#pragma once

#include "platform/ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "timeline/ProgressNoteArchive.h"
#include "timeline/ProgressNoteViewController.h"
#include "timeline/TimeLineViewController.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace vendara::test {

// Taps the strip's title of `page`.
inline void tapTitle(TimeLineViewController *screen, int page) {
    CollectionView *strip = screen->titleCollectionView;
    CollectionViewCell *cell = strip->cellForItem({0, page});
    if (!cell) {
        // Off screen: the doctor swipes the strip along first.
        const auto *attributes =
            strip->collectionViewLayout()->layoutAttributesForItemAtIndexPath({0, page});
        // The item's layout frame x becomes the strip's horizontal offset, and layoutIfNeeded then
        // creates the cell, so the second lookup can find it.
        strip->setContentOffset(QPointF(attributes->frame.x(), 0));
        strip->layoutIfNeeded();
        cell = strip->cellForItem({0, page});
    }
    ASSERT_TRUE(cell);
    tap(strip->viewport(), cell->geometry().center());
}

// The timeline on a navigation stack in a tablet-sized window, as the day view opens it.
class TimelineRig {
public:
    explicit TimelineRig(ProgressNoteArchive *archive = nullptr, bool fingerDrawing = false)
        : storyboard(QStringLiteral("Main")) {
        // The lambda captures the archive pointer and the drawing flag by value, so every timeline
        // this rig instantiates gets the same pair.
        storyboard.registerScene(QStringLiteral("timeline"), [archive, fingerDrawing] {
            return new TimeLineViewController(archive, QStringLiteral("dr.rao"), fingerDrawing);
        });
        storyboard.registerScene(QStringLiteral("progressNote"),
                                 [] { return new ProgressNoteViewController; });
        storyboard.registerSegue(QStringLiteral("progressNote"), QStringLiteral("progressNote"));
        window.resize(1024, 768);
        navigation = new NavigationController(new ViewController);
        window.setRootViewController(navigation);
        window.show();
    }
    // Detaches the navigation controller from the window when the rig ends.
    ~TimelineRig() { window.setRootViewController(nullptr); }

    // Opens a timeline, handed `appointment` when there is one.
    TimeLineViewController *open(const std::optional<CloudAppointmentData> &appointment = {}) {
        auto *screen = qobject_cast<TimeLineViewController *>(
            storyboard.instantiateViewController(QStringLiteral("timeline")));
        if (appointment) {
            screen->setAppointment(*appointment);
        }
        navigation->pushViewController(screen, false);
        // The push is not animated, but the wait also requires the stack to be idle, so the screen
        // is fully in place before the test reads it.
        EXPECT_TRUE(waitUntil([&] { return screen->isVisible() && !navigation->isAnimating(); }));
        timeline = screen;
        return screen;
    }

    ProgressNoteViewController *noteScreen() const {
        return qobject_cast<ProgressNoteViewController *>(navigation->topViewController());
    }

    // Waits until the top screen is the timeline again.
    bool backOnTimeline() {
        return waitUntil([&] {
            return navigation->topViewController() == timeline && !navigation->isAnimating();
        });
    }

    Storyboard storyboard;
    Window window;
    NavigationController *navigation;
    // QPointer reads null once the timeline is destroyed, so backOnTimeline then compares the top
    // screen against null instead of a dangling address.
    QPointer<TimeLineViewController> timeline;
};

} // namespace vendara::test
