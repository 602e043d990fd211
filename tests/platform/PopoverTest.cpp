/*
 * Drives popovers in a shown window. Scene makes a 1024x768 window with a root presenter and waits
 * until that presenter has appeared, and Delegate counts how often dismissal is asked for and how
 * often it happens, refusing it when told to. The tests present through presentAsPopover and check
 * four things: the controller's setup, a frame kept inside the window, outside taps that go
 * through the delegate, and a dismissal completion that runs only once the popover is gone.
 */
#include "ScreenTestSupport.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
class Delegate : public PopoverPresentationControllerDelegate {
public:
    // allow is the answer to every dismissal question; asked and dismissed count the two delegate
    // calls separately.
    bool allow = true;
    int asked = 0;
    int dismissed = 0;
    bool
    popoverPresentationControllerShouldDismissPopover(PopoverPresentationController *) override {
        ++asked;
        return allow;
    }
    void popoverPresentationControllerDidDismissPopover(PopoverPresentationController *) override {
        ++dismissed;
    }
};

struct Scene {
    Window window;
    ViewController *presenter = new ViewController;
    Scene() {
        window.resize(1024, 768);
        window.setRootViewController(presenter);
        window.show();
        // Waiting here means every test starts with the presenter already on screen, so
        // presentation is not racing the window's own appearance.
        waitUntil([this] { return presenter->isAppeared(); });
    }
    // A tap on the window at `point`, where the presentation layer catches it.
    void tapWindow(QPoint point) {
        // childAt picks the topmost widget under the point. Its point is mapped from window to
        // target coordinates, because tap takes a point local to the widget it is given.
        QWidget *target = window.childAt(point);
        tap(target, target->mapFrom(&window, point));
    }
};
} // namespace

TEST(Popover, SharedSetUpPlacesTheContentOnTheSourceRectangle) {
    Scene scene;
    // A QPointer lets the tests see the popover being deleted on dismissal.
    QPointer<ViewController> popover = new ViewController;
    bool presented = false;
    presentAsPopover(scene.presenter, popover, QSize(300, 200), QRectF(100, 100, 40, 40), nullptr,
                     nullptr, [&] { presented = true; });
    PopoverPresentationController *controller = popover->popoverPresentationController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(popover->modalPresentationStyle(), ModalPresentationStyle::Popover);
    EXPECT_EQ(controller->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(controller->permittedArrowDirections(), PopoverPresentationController::ArrowNone);
    EXPECT_EQ(controller->sourceView(), scene.presenter);
    EXPECT_EQ(popover->preferredContentSize(), QSize(300, 200));
    EXPECT_FALSE(presented) << "the completion waits for the animation";
    ASSERT_TRUE(waitUntil([&] { return presented; }));
    EXPECT_TRUE(popover->isAppeared());
    // Without an arrow the content is centred on the source rectangle, kept in the window.
    EXPECT_EQ(PresentationLayer::of(popover)->cardGeometry(), QRect(8, 20, 300, 200));
}

TEST(Popover, FrameStaysInsideTheWindow) {
    Window window;
    window.resize(1024, 768);
    PopoverPresentationController controller(nullptr);
    controller.setPermittedArrowDirections(PopoverPresentationController::ArrowNone);
    controller.setSourceRect(QRectF(844, 0, 180, 300));
    // The source centre is (934,150). Centring gives x 844, which is moved left to 1024-8-180 =
    // 836, and y 150-90 = 60 fits as is.
    EXPECT_EQ(controller.frameInWindow(&window, QSize(180, 180)), QRect(836, 60, 180, 180));
    controller.setSourceRect(QRectF(-180, 0, 180, 300));
    // A source wholly left of the window still gives a frame whose left edge sits at the 8-point
    // margin.
    EXPECT_EQ(controller.frameInWindow(&window, QSize(180, 180)).left(), 8);
}

TEST(Popover, OutsideTapDismissesUnlessTheDelegateRefuses) {
    Scene scene;
    Delegate delegate;
    QPointer<ViewController> popover = new ViewController;
    presentAsPopover(scene.presenter, popover, QSize(200, 200), QRectF(400, 300, 10, 10),
                     &delegate);
    ASSERT_TRUE(waitUntil([&] { return popover->isAppeared(); }));

    delegate.allow = false;
    scene.tapWindow(QPoint(20, 20));
    // Gives a dismissal animation time to run, so a popover still present afterwards was really
    // kept.
    settle(300);
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_FALSE(popover.isNull());
    EXPECT_EQ(scene.presenter->presentedViewController(), popover);

    // A tap inside the popover is the popover's own.
    tap(popover);
    // A tap inside the popover does not consult the delegate, so the count stays at 1.
    EXPECT_EQ(delegate.asked, 1);

    delegate.allow = true;
    scene.tapWindow(QPoint(20, 20));
    // Allowed dismissal deletes the popover; the counts confirm exactly one more question and one
    // dismissal notice.
    ASSERT_TRUE(waitUntilDeleted(popover));
    EXPECT_EQ(delegate.asked, 2);
    EXPECT_EQ(delegate.dismissed, 1);
    EXPECT_EQ(scene.presenter->presentedViewController(), nullptr);
}

TEST(Popover, DismissalCompletionRunsAfterTheAnimation) {
    Scene scene;
    QPointer<ViewController> popover = new ViewController;
    presentAsPopover(scene.presenter, popover, QSize(200, 200), QRectF(400, 300, 10, 10));
    ASSERT_TRUE(waitUntil([&] { return popover->isAppeared(); }));
    bool done = false;
    bool wasStillShownAtCompletion = true;
    popover->dismiss(true, [&] {
        done = true;
        // Records at completion time whether the popover still exists and shows; it is expected to
        // be hidden or gone by then.
        wasStillShownAtCompletion = popover && popover->isAppeared();
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(wasStillShownAtCompletion);
    // The presenter can present again from the completion on.
    auto *next = new ViewController;
    // Presenting without animation right after completion checks that the presenter's slot was
    // already free.
    scene.presenter->present(next, false);
    EXPECT_EQ(scene.presenter->presentedViewController(), next);
}
