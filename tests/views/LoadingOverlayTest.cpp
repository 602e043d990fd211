/*
 * Checks that showLoadingOverlay adds a window-sized tagged child with a centred 120 by 120 box
 * holding a label and a running activity indicator. The overlay follows later window resizes.
 * hideLoadingOverlay is harmless without an overlay and removes one only once deferred deletions
 * run. The overlays helper counts direct children carrying LoadingOverlayTag.
 */
#include "views/LoadingOverlay.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
int overlays(QWidget &window) {
    int count = 0;
    for (QObject *child : window.children()) {
        if (auto *widget = qobject_cast<QWidget *>(child);
            widget && viewTag(widget) == LoadingOverlayTag) {
            ++count;
        }
    }
    return count;
}
} // namespace

TEST(LoadingOverlay, CoversTheWindowWithTheCentredBox) {
    Window window;
    window.resize(1024, 768);
    window.show();
    showLoadingOverlay(&window);
    // The overlay is looked up by the literal tag -10.
    QWidget *overlay = viewWithTag(&window, -10);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), window.rect());
    QWidget *box = overlay->findChild<QWidget *>(QStringLiteral("loadingBox"));
    ASSERT_NE(box, nullptr);
    // The box is centred: (1024-120)/2 = 452 and (768-120)/2 = 324.
    EXPECT_EQ(box->geometry(), QRect(452, 324, 120, 120));
    auto *label = box->findChild<QLabel *>(QStringLiteral("loadingLabel"));
    EXPECT_EQ(label->geometry(), QRect(0, 72, 120, 24));
    EXPECT_EQ(label->text(), QStringLiteral("Loading.."));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    auto *indicator = box->findChild<ActivityIndicatorView *>();
    EXPECT_TRUE(indicator->isAnimating());
    // A 37-point indicator with its top at 15, scaled 1.5 about its centre.
    EXPECT_DOUBLE_EQ(indicator->scale(), 1.5);
    EXPECT_NEAR(indicator->geometry().center().x(), 60, 1);
    EXPECT_NEAR(indicator->geometry().center().y(), 15 + 37 / 2.0, 1);
    EXPECT_NEAR(indicator->width(), 37 * 1.5, 2);

    // The colours: black at 0.6 over the window, black at 0.8 in the box.
    const QImage image = window.grab().toImage();
    // Black at 0.6 over a white window leaves 255 x 0.4 ≈ 102 in red. Inside the box, black at 0.8
    // leaves 0.2 of that, ≈ 20.
    EXPECT_NEAR(qRed(image.pixel(10, 10)), qRound(255 * 0.4), 2);
    // The point 60 across and 110 down lies below the label (72 to 96), so only the box colour
    // shows there.
    EXPECT_NEAR(qRed(image.pixel(box->geometry().left() + 60, box->geometry().top() + 110)),
                qRound(255 * 0.4 * 0.2), 2);

    // It follows the window's size.
    window.resize(800, 600);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 800, 600));
}

TEST(LoadingOverlay, HidingIsQueuedAndDoesNothingWithoutAnOverlay) {
    Window window;
    window.resize(400, 300);
    window.show();
    // Hiding before any show must leave nothing behind.
    hideLoadingOverlay(&window);
    settle(20);
    EXPECT_EQ(overlays(window), 0);
    showLoadingOverlay(&window);
    hideLoadingOverlay(&window);
    EXPECT_EQ(overlays(window), 1) << "the removal waits for the main queue";
    ASSERT_TRUE(waitUntil([&] {
        // Removal goes through deferred deletion, so each poll delivers pending DeferredDelete
        // events before counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return overlays(window) == 0;
    }));
}
