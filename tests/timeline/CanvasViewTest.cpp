// The raster drawing view, checked by its pixels: stylus ink, the finger's eraser, previews
// that vanish on lift, the lowest point written and the cropped note.

#include "timeline/CanvasView.h"
#include "platform/ScreenTestSupport.h"
#include "timeline/ProgressNoteViewController.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

using Touch = CanvasView::Touch;
using Kind = CanvasView::TouchKind;

// A canvas of `size` points at one pixel per point, so pixels and points agree.
struct Canvas {
    QWidget window;
    CanvasView *view = new CanvasView(&window);
    explicit Canvas(QSize size = QSize(400, 300)) {
        window.resize(size);
        view->setGeometry(QRect(QPoint(), size));
        view->setContentScaleFactor(1);
        window.show();
    }
};

// A stroke through `points`, one sample per move event, with the predicted sample of each
// move one step further on; lifted at the end unless `lift` is false.
void stroke(CanvasView &view, const std::vector<QPointF> &points, Kind kind, qreal radius = 0,
            bool lift = true) {
    view.touchesBegan({Touch{points[0], points[0], points[0], points[0], kind, radius}});
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF at = points[i], before = points[i - 1];
        const QPointF next = at + (at - before);
        view.touchesMoved({Touch{at, before, at, before, kind, radius}}, {},
                          {Touch{next, at, next, at, kind, radius}});
    }
    if (lift) {
        const QPointF end = points.back();
        view.touchesEnded({Touch{end, end, end, end, kind, radius}});
    }
}

std::vector<QPointF> line(QPointF from, QPointF to, int steps = 40) {
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        points.push_back(from + (to - from) * (qreal(i) / steps));
    }
    return points;
}

int alphaAt(const QImage &image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(CanvasView, StylusInkIsTwoPointsWideAndBlack) {
    Canvas canvas;
    stroke(*canvas.view, line({20, 100}, {380, 100}), Kind::Stylus);
    const QImage image = canvas.view->image();
    ASSERT_FALSE(image.isNull());
    for (int y : {99, 100}) {
        EXPECT_EQ(image.pixel(200, y), qRgba(0, 0, 0, 255)) << y;
    }
    for (int y : {97, 98, 101, 102}) {
        EXPECT_EQ(alphaAt(image, 200, y), 0) << y;
    }
    // Untouched paper stays transparent.
    EXPECT_EQ(alphaAt(image, 200, 200), 0);
}

TEST(CanvasView, AFingerAlongThePathErasesABandHalfItsContactRadiusWide) {
    Canvas canvas;
    // Ink across the band: a stylus line down the page at x = 200.
    stroke(*canvas.view, line({200, 20}, {200, 280}), Kind::Stylus);
    ASSERT_EQ(alphaAt(canvas.view->image(), 200, 100), 255);
    // A finger of contact radius 20 along y = 100: an eraser 10 points wide.
    stroke(*canvas.view, line({20, 100}, {380, 100}), Kind::Other, 20);
    const QImage image = canvas.view->image();
    for (int y = 96; y <= 103; ++y) {
        EXPECT_EQ(alphaAt(image, 200, y), 0) << y;
    }
    for (int y : {92, 93, 106, 107}) {
        EXPECT_EQ(alphaAt(image, 200, y), 255) << y;
    }
}

TEST(CanvasView, LiftingRemovesThePreviewPastTheLastCommittedPoint) {
    Canvas canvas;
    stroke(*canvas.view, line({20, 100}, {200, 100}), Kind::Stylus, 0, false);
    // Predicted from (200,100) on to (204.5,100); and beyond the committed ink.
    canvas.view->touchesMoved(
        {Touch{{200, 100}, {200, 100}, {200, 100}, {200, 100}, Kind::Stylus}}, {},
        {Touch{{260, 100}, {200, 100}, {260, 100}, {200, 100}, Kind::Stylus}});
    EXPECT_EQ(alphaAt(canvas.view->image(), 240, 100), 255);
    ASSERT_TRUE(canvas.view->drawingImage());
    EXPECT_EQ(alphaAt(*canvas.view->drawingImage(), 240, 100), 0) << "previews are never committed";
    canvas.view->touchesEnded(
        {Touch{{200, 100}, {200, 100}, {200, 100}, {200, 100}, Kind::Stylus}});
    EXPECT_EQ(alphaAt(canvas.view->image(), 240, 100), 0);
    EXPECT_EQ(alphaAt(canvas.view->image(), 100, 100), 255);
}

TEST(CanvasView, CoalescedSamplesAllDrawAndCountForTheLowestPoint) {
    Canvas canvas(QSize(400, 600));
    CanvasView &view = *canvas.view;
    // One event carrying the whole dip to y = 420 and back up to y = 100.
    view.touchesBegan({Touch{{50, 100}, {50, 100}, {50, 100}, {50, 100}, Kind::Stylus}});
    std::vector<Touch> samples;
    QPointF before(50, 100);
    for (QPointF at : line({50, 100}, {150, 420}, 20)) {
        samples.push_back(Touch{at, before, at, before, Kind::Stylus});
        before = at;
    }
    for (QPointF at : line({150, 420}, {250, 100}, 20)) {
        samples.push_back(Touch{at, before, at, before, Kind::Stylus});
        before = at;
    }
    view.touchesMoved({samples.back()}, samples, {});
    view.touchesEnded({samples.back()});
    EXPECT_EQ(view.maxFrameHeight(), 420);
    // The way down was drawn from the coalesced samples, not only the last one.
    EXPECT_GT(alphaAt(view.image(), 100, 260), 0);
}

TEST(CanvasView, TheLowestPointComesFromCommittedSamplesOnly) {
    Canvas canvas(QSize(400, 600));
    CanvasView &view = *canvas.view;
    EXPECT_FALSE(view.drawingImage());
    EXPECT_EQ(view.maxFrameHeight(), 0);
    // A stroke that starts and ends without moving draws nothing and measures nothing.
    view.touchesBegan({Touch{{30, 500}, {30, 500}, {30, 500}, {30, 500}, Kind::Stylus}});
    view.touchesEnded({Touch{{30, 500}, {30, 500}, {30, 500}, {30, 500}, Kind::Stylus}});
    EXPECT_FALSE(view.drawingImage());
    EXPECT_TRUE(view.image().isNull());
    EXPECT_EQ(view.maxFrameHeight(), 0);

    std::vector<QPointF> dip = line({20, 100}, {100, 420}, 10);
    for (QPointF at : line({100, 420}, {180, 100}, 10)) {
        dip.push_back(at);
    }
    stroke(view, dip, Kind::Stylus);
    EXPECT_EQ(view.maxFrameHeight(), 420);
    // A prediction further down does not count.
    stroke(view, line({200, 300}, {200, 400}, 1), Kind::Stylus);
    EXPECT_EQ(view.maxFrameHeight(), 420);
    // Nor does a still stroke afterwards.
    view.touchesBegan({Touch{{30, 590}, {30, 590}, {30, 590}, {30, 590}, Kind::Stylus}});
    view.touchesEnded({Touch{{30, 590}, {30, 590}, {30, 590}, {30, 590}, Kind::Stylus}});
    EXPECT_EQ(view.maxFrameHeight(), 420);
}

TEST(CanvasView, ASavedNoteIsTheCanvasWidthByTheLowestPoint) {
    Canvas canvas(QSize(500, 400));
    canvas.view->setContentScaleFactor(2);
    EXPECT_TRUE(cropProgressNote(*canvas.view).isNull()) << "nothing written: an empty picture";
    stroke(*canvas.view, line({40, 60}, {300, 250}), Kind::Stylus);
    const QImage note = cropProgressNote(*canvas.view);
    ASSERT_FALSE(note.isNull());
    EXPECT_EQ(note.devicePixelRatio(), 2);
    EXPECT_EQ(note.size(), QSize(1000, 500)) << "500 x 250 points at scale 2";
    // The writing is in it, the same pixels as on the canvas.
    EXPECT_GT(alphaAt(note, 340, 310), 0);
    EXPECT_EQ(note.pixel(340, 310), canvas.view->image().pixel(340, 310));
}

TEST(CanvasView, PlatformInputDrawsWithThePenAndRubsOutWithTheMouse) {
    Canvas canvas;
    // Lives with the test: a device destroyed after the application crashes the process.
    QPointingDevice pen(QStringLiteral("note pen"), 7101, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1,
                        3);
    auto send = [&](QEvent::Type type, QPointF at) {
        QTabletEvent event(type, &pen, at, canvas.view->mapToGlobal(at), 1, 0, 0, 0, 0, 0,
                           Qt::NoModifier,
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(canvas.view, &event);
    };
    send(QEvent::TabletPress, {20, 150});
    for (QPointF at : line({20, 150}, {380, 150}, 30)) {
        send(QEvent::TabletMove, at);
    }
    send(QEvent::TabletRelease, {380, 150});
    EXPECT_EQ(alphaAt(canvas.view->image(), 200, 150), 255);

    // Finger drawing off: the mouse is a finger, and a finger erases.
    QTest::mousePress(canvas.view, Qt::LeftButton, {}, QPoint(200, 110));
    for (int y = 112; y <= 190; y += 4) {
        QTest::mouseMove(canvas.view, QPoint(200, y));
    }
    QTest::mouseRelease(canvas.view, Qt::LeftButton, {}, QPoint(200, 190));
    EXPECT_EQ(alphaAt(canvas.view->image(), 200, 150), 0);

    // Finger drawing on: the mouse writes.
    canvas.view->setFingerWrites(true);
    QTest::mousePress(canvas.view, Qt::LeftButton, {}, QPoint(100, 40));
    for (int x = 104; x <= 300; x += 4) {
        QTest::mouseMove(canvas.view, QPoint(x, 40));
    }
    QTest::mouseRelease(canvas.view, Qt::LeftButton, {}, QPoint(300, 40));
    EXPECT_EQ(alphaAt(canvas.view->image(), 200, 40), 255);

    // Input off ("view"): nothing changes.
    canvas.view->setUserInteractionEnabled(false);
    const QImage before = canvas.view->image();
    QTest::mousePress(canvas.view, Qt::LeftButton, {}, QPoint(100, 250));
    QTest::mouseMove(canvas.view, QPoint(300, 250));
    QTest::mouseRelease(canvas.view, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(canvas.view->image(), before);
}

TEST(CanvasView, WhatShowsOnScreenIsThePicture) {
    Canvas canvas;
    canvas.window.setStyleSheet(QStringLiteral("background: white;"));
    stroke(*canvas.view, line({20, 100}, {380, 100}), Kind::Stylus);
    const QImage shot = canvas.window.grab().toImage();
    EXPECT_LT(qGray(shot.pixel(200, 100)), 60);
    EXPECT_GT(qGray(shot.pixel(200, 150)), 200);
}
