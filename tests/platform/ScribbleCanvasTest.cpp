/*
 * Drives ScribbleCanvas with synthetic stylus, mouse and touch events and checks the drawing it
 * keeps, how it zooms and scrolls, and what it paints. stroke() sends a press, ten moves and a
 * release along a straight line for one kind of input. line() builds a stored nine-point Stroke.
 * Screen places the canvas 100 points down a 1024x800 window beside a text field and a button, so
 * focus can move. Stored points are in page coordinates on a page 768 points wide, scaled to the
 * canvas width. The later tests compare pixels with a fresh canvas or the window's backing store
 * to catch stale tiles and gaps.
 */
#include "platform/ui/ink/ScribbleCanvas.h"
#include "platform/ui/ink/ToolPicker.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace vendara;
using namespace vendara::test;

namespace {

// Both ends of one stylus are made once and reused for the whole run, with distinct ids and
// position and pressure capabilities; the pointer type picks which is returned.
const QPointingDevice *
stylus(QPointingDevice::PointerType end = QPointingDevice::PointerType::Pen) {
    static QPointingDevice pen(
        QStringLiteral("test stylus"), 9001, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    static QPointingDevice eraser(
        QStringLiteral("test stylus eraser"), 9002, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Eraser,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return end == QPointingDevice::PointerType::Eraser ? &eraser : &pen;
}

// Created once, so every touch sequence in the run comes from the same registered device.
QPointingDevice *touchScreen() {
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

void sendTablet(QWidget *widget, QEvent::Type type, QPointF at, qreal pressure,
                QPointingDevice::PointerType end = QPointingDevice::PointerType::Pen) {
    // Press and release carry the left button as the event's button and moves carry none; the held
    // buttons are the left one except on release, as for a pen touching down.
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    // Tilt, tangential pressure, rotation and z are all zero, so only position and pressure vary.
    QTabletEvent event(type, stylus(end), at, widget->mapToGlobal(at), pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, button, buttons);
    QApplication::sendEvent(widget, &event);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPointF at) {
    // Same button rules as sendTablet, so mouse and stylus strokes are built alike.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

enum class Input { Stylus, Mouse, Finger };

// A straight stroke from `from` to `to` in widget points, given by one kind of input.
void stroke(QWidget *widget, Input input, QPointF from, QPointF to, qreal pressure = 1.0,
            QPointingDevice::PointerType end = QPointingDevice::PointerType::Pen) {
    // Eleven locations with at(0) = from and at(10) = to; from (100,100) to (300,200) steps by
    // (20,10). The release repeats the last location.
    const int steps = 10;
    auto at = [&](int i) { return from + (to - from) * (qreal(i) / steps); };
    switch (input) {
    case Input::Stylus:
        sendTablet(widget, QEvent::TabletPress, at(0), pressure, end);
        for (int i = 1; i <= steps; ++i) {
            sendTablet(widget, QEvent::TabletMove, at(i), pressure, end);
        }
        sendTablet(widget, QEvent::TabletRelease, at(steps), pressure, end);
        break;
    case Input::Mouse:
        sendMouse(widget, QEvent::MouseButtonPress, at(0));
        for (int i = 1; i <= steps; ++i) {
            sendMouse(widget, QEvent::MouseMove, at(i));
        }
        sendMouse(widget, QEvent::MouseButtonRelease, at(steps));
        break;
    // Touch goes to the top-level window, so each point is mapped from the canvas into window
    // coordinates and rounded to whole points; touch id 0 is one finger throughout.
    case Input::Finger: {
        QWidget *window = widget->window();
        auto local = [&](int i) { return widget->mapTo(window, at(i).toPoint()); };
        QTest::touchEvent(window, touchScreen()).press(0, local(0), window);
        for (int i = 1; i <= steps; ++i) {
            QTest::touchEvent(window, touchScreen()).move(0, local(i), window);
        }
        QTest::touchEvent(window, touchScreen()).release(0, local(steps), window);
        break;
    }
    }
}

// Nine evenly spaced points, pressure 1.0 and time offsets 0.01 apart; `width` sets the ink width,
// so the bounds reach width/2 past the end points.
Stroke line(QPointF from, QPointF to, qreal width = 4) {
    Stroke stroke;
    stroke.ink.width = width;
    for (int i = 0; i <= 8; ++i) {
        stroke.points.push_back({from + (to - from) * (i / 8.0), 1.0, i * 0.01});
    }
    return stroke;
}

// A pixel counts as ink when its grey level is below 160 out of 255.
bool inked(const QImage &image, QPoint at) {
    return qGray(image.pixel(at)) < 160;
}

// A window holding a step's view, which holds the canvas below a 100-point header.
struct Screen {
    QWidget window;
    QWidget *step = new QWidget(&window);
    QLineEdit *field = new QLineEdit(step);
    QPushButton *button = new QPushButton(QStringLiteral("Next"), step);
    ScribbleCanvas *canvas = new ScribbleCanvas(step);

    // The default 768-wide canvas fits the page at zoom 1, so widget and page points match while
    // unscrolled. The button takes strong focus so a click can move focus off the canvas. The
    // window must be active before input is sent.
    explicit Screen(QSize canvasSize = QSize(768, 700)) {
        window.resize(1024, 800);
        step->setGeometry(window.rect());
        field->setGeometry(10, 10, 200, 30);
        button->setGeometry(220, 10, 100, 30);
        button->setFocusPolicy(Qt::StrongFocus);
        canvas->setGeometry(QRect(QPoint(0, 100), canvasSize));
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST(ScribbleCanvas, StylusAndMouseAlwaysDrawAFingerOnlyWithFingerDrawing) {
    // Only a finger with finger drawing off is expected to leave no stroke.
    struct Case {
        Input input;
        bool fingerDrawing;
        size_t strokes;
    } cases[] = {
        {Input::Stylus, false, 1}, {Input::Stylus, true, 1}, {Input::Mouse, false, 1},
        {Input::Mouse, true, 1},   {Input::Finger, true, 1}, {Input::Finger, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.input) << " finger drawing " << c.fingerDrawing);
        // A fresh screen per case keeps strokes and signal counts from adding up.
        Screen screen;
        screen.canvas->setAllowsFingerDrawing(c.fingerDrawing);
        QSignalSpy changes(screen.canvas, &ScribbleCanvas::drawingDidChange);
        stroke(screen.canvas, c.input, {100, 100}, {300, 200});
        ASSERT_EQ(screen.canvas->drawing().strokes().size(), c.strokes);
        EXPECT_EQ(changes.count(), int(c.strokes));
        if (c.strokes == 1) {
            const Stroke &drawn = screen.canvas->drawing().strokes()[0];
            EXPECT_EQ(drawn.points.front().location, QPointF(100, 100));
            EXPECT_EQ(drawn.points.back().location, QPointF(300, 200));
            // The press plus ten moves give eleven points; the release adds none.
            EXPECT_EQ(drawn.points.size(), 11u);
            EXPECT_TRUE(screen.canvas->hasFocus()); // writing takes the focus
        }
    }
}

TEST(ScribbleCanvas, StrokesAreInPagePointsWithThePressureAndTheChosenInk) {
    Screen screen(QSize(384, 600)); // half a page wide: zoom 0.5
    const Ink red{Ink::Kind::Marker, Qt::red, 14};
    screen.canvas->setTool(DrawingTool::inking(red));
    // At zoom 0.5, widget (50,20) becomes page (100,40) and (150,120) becomes (300,240).
    stroke(screen.canvas, Input::Stylus, {50, 20}, {150, 120}, 0.4);
    ASSERT_EQ(screen.canvas->drawing().strokes().size(), 1u);
    const Stroke &drawn = screen.canvas->drawing().strokes()[0];
    EXPECT_EQ(drawn.ink, red);
    EXPECT_EQ(drawn.points.front().location, QPointF(100, 40));
    EXPECT_EQ(drawn.points.back().location, QPointF(300, 240));
    for (const StrokePoint &point : drawn.points) {
        EXPECT_DOUBLE_EQ(point.pressure, 0.4);
    }
    EXPECT_GE(drawn.points.back().timeOffset, drawn.points.front().timeOffset);
    // Hovering over the page before and after draws nothing.
    sendTablet(screen.canvas, QEvent::TabletMove, {10, 10}, 0);
    EXPECT_EQ(screen.canvas->drawing().strokes().size(), 1u);
}

TEST(ScribbleCanvas, AFingerScrollsTheTallPageWhenItDoesNotDraw) {
    Screen screen;
    Drawing drawing;
    drawing.append(line({100, 900}, {300, 1000})); // content: 1002 + 500 points
    screen.canvas->setDrawing(drawing);
    EXPECT_EQ(screen.canvas->contentOffset(), QPointF(0, 0));
    // The finger moves up 200 points, so the page scrolls down by about that; the offset is polled
    // since it may arrive later.
    stroke(screen.canvas, Input::Finger, {200, 500}, {200, 300});
    EXPECT_EQ(screen.canvas->drawing(), drawing);
    EXPECT_TRUE(waitUntil([&] { return screen.canvas->contentOffset().y() >= 200; }));

    // With finger drawing, two fingers still move the page and leave no ink.
    screen.canvas->setAllowsFingerDrawing(true);
    screen.canvas->setContentOffset({0, 0});
    const qreal before = screen.canvas->contentOffset().y();
    QWidget *window = &screen.window;
    // A second finger lands after the first has moved; both move up and lift together, expecting a
    // scroll and no ink.
    QTest::touchEvent(window, touchScreen()).press(0, {300, 500}, window);
    QTest::touchEvent(window, touchScreen())
        .move(0, {300, 450}, window)
        .press(1, {400, 500}, window);
    QTest::touchEvent(window, touchScreen())
        .move(0, {300, 350}, window)
        .move(1, {400, 400}, window);
    QTest::touchEvent(window, touchScreen())
        .release(0, {300, 350}, window)
        .release(1, {400, 400}, window);
    EXPECT_EQ(screen.canvas->drawing(), drawing);
    EXPECT_TRUE(waitUntil([&] { return screen.canvas->contentOffset().y() > before; }));
}

TEST(ScribbleCanvas, TheEraserRemovesWholeStrokesItTouches) {
    Screen screen;
    Drawing drawing;
    drawing.append(line({100, 100}, {600, 100}));
    drawing.append(line({100, 300}, {600, 300}));
    drawing.append(line({100, 500}, {600, 500}));
    screen.canvas->setDrawing(drawing);
    QSignalSpy changes(screen.canvas, &ScribbleCanvas::drawingDidChange);

    // The eraser tool: a swipe across the first stroke only.
    screen.canvas->setTool(DrawingTool::eraser());
    // The vertical swipe at x 350 crosses only the line at y 100, so the remaining first stroke is
    // the former second one.
    stroke(screen.canvas, Input::Mouse, {350, 60}, {350, 140});
    ASSERT_EQ(screen.canvas->drawing().strokes().size(), 2u);
    EXPECT_EQ(screen.canvas->drawing().strokes()[0], drawing.strokes()[1]);
    EXPECT_EQ(changes.count(), 1);

    // The stylus's eraser end erases whatever tool is chosen.
    screen.canvas->setTool(DrawingTool::inking(Ink{}));
    // The eraser end crosses only the line at y 500 while an inking tool is chosen.
    stroke(screen.canvas, Input::Stylus, {200, 480}, {220, 520}, 1.0,
           QPointingDevice::PointerType::Eraser);
    ASSERT_EQ(screen.canvas->drawing().strokes().size(), 1u);
    EXPECT_EQ(screen.canvas->drawing().strokes()[0], drawing.strokes()[1]);
    EXPECT_EQ(changes.count(), 2);
}

TEST(ScribbleCanvas, ZoomFitsThePageWidthAndContentGrowsBelowTheLowestStroke) {
    // Content is the view width by the larger of the view height and (lowest + 500) x zoom; lowest
    // 300 at zoom 0.5 gives 800 x 0.5 = 400 against a 300 view. Minimum and maximum zoom equal the
    // fitted zoom.
    struct Case {
        QSize size;
        qreal lowest; // bottom of the strokes in page points; 0 for none
        qreal zoom;
        QSizeF content;
    } cases[] = {
        {{768, 600}, 0, 1.0, {768, 600}},      {{1536, 600}, 0, 2.0, {1536, 600}},
        {{768, 600}, 50, 1.0, {768, 600}},  // 550 below the view's height
        {{768, 600}, 300, 1.0, {768, 800}}, // 300 + 500
        {{384, 300}, 300, 0.5, {384, 400}}, // (300 + 500) x 0.5
        {{1536, 900}, 300, 2.0, {1536, 1600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width() << "x" << c.size.height() << " lowest " << c.lowest);
        ScribbleCanvas canvas;
        if (c.lowest > 0) {
            Drawing drawing;
            // Width 4 reaches 2 below the last point: lowest 300 ends the line at 298, bounds
            // bottom 300.
            drawing.append(line({100, c.lowest - 40}, {200, c.lowest - 2}, 4));
            ASSERT_EQ(drawing.bounds().bottom(), c.lowest);
            canvas.setDrawing(drawing);
        }
        // The drawing is set before the size, so zoom and content must follow the resize.
        canvas.resize(c.size);
        canvas.show();
        EXPECT_DOUBLE_EQ(canvas.zoomScale(), c.zoom);
        EXPECT_DOUBLE_EQ(canvas.minimumZoomScale(), c.zoom);
        EXPECT_DOUBLE_EQ(canvas.maximumZoomScale(), c.zoom);
        EXPECT_EQ(canvas.contentSize(), c.content);
    }
}

TEST(ScribbleCanvas, ContentFollowsEveryChangeAndLayoutScrollsToTheTop) {
    Screen screen(QSize(768, 600));
    ScribbleCanvas *canvas = screen.canvas;
    canvas->setTool(DrawingTool::inking(Ink{Ink::Kind::Pen, Qt::black, 4}));
    stroke(canvas, Input::Stylus, {100, 500}, {200, 580}); // the ink ends at 582
    // 580 plus half the width of 4 gives 582, then 500 below it.
    EXPECT_DOUBLE_EQ(canvas->contentSize().height(), 582 + 500);
    // Scrolled down, a stroke lower still lands on the page where it was drawn.
    QWheelEvent wheel({300, 300}, canvas->mapToGlobal(QPointF(300, 300)), {}, {0, -120 * 10},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Ten wheel notches down, clamped where the 1082-high content ends in the 600-high view:
    // offset 482.
    QApplication::sendEvent(canvas, &wheel);
    const qreal offset = canvas->contentOffset().y();
    EXPECT_DOUBLE_EQ(offset, 1082 - 600); // as far as the content goes
    stroke(canvas, Input::Stylus, {100, 500}, {200, 590});
    // Widget y 590 at offset 482 lands at page 1072, so the content grows to 1072 + 2 + 500.
    EXPECT_EQ(canvas->drawing().strokes()[1].points.back().location, QPointF(200, 590 + offset));
    EXPECT_DOUBLE_EQ(canvas->contentSize().height(), 590 + offset + 2 + 500);
    // Erasing the lower stroke shrinks the page again.
    canvas->setTool(DrawingTool::eraser());
    // At offset 482 the swipe covers page y 1022 to 1042 at x 150, crossing the second line near
    // 1027 but not the first, which ends at 580.
    stroke(canvas, Input::Stylus, {150, 540}, {150, 560});
    EXPECT_DOUBLE_EQ(canvas->contentSize().height(), 1082);

    // With a top inset of 10, the layout after a resize scrolls to the top, which is offset -10.
    canvas->setContentInset(QMarginsF(0, 10, 0, 0));
    canvas->resize(800, 600);
    EXPECT_EQ(canvas->contentOffset(), QPointF(0, -10));
}

TEST(ScribbleCanvas, AppearingShowsThePaletteAndItsCoverBecomesTheBottomInset) {
    Screen screen;
    ScribbleCanvas *canvas = screen.canvas;
    // A step view is given and finger drawing is turned on.
    canvas->appear(screen.step, true);
    EXPECT_TRUE(canvas->alwaysBounceVertical());
    EXPECT_TRUE(canvas->allowsFingerDrawing());
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(&screen.window);
    ASSERT_EQ(canvas->toolPicker(), picker);
    EXPECT_TRUE(canvas->hasFocus());
    EXPECT_TRUE(picker->isShown());
    EXPECT_TRUE(picker->isVisible());
    // The bar: 60 high, 16 above the window's bottom edge.
    const QRectF covered = picker->frameObscuredInView(screen.step);
    EXPECT_EQ(covered.top(), 800 - 16 - 60);
    EXPECT_EQ(covered.height(), 60);
    // 76 = 60 + 16, from the palette's top down to the window's bottom; content and scroll
    // indicators take the same inset.
    EXPECT_EQ(canvas->contentInset(), QMarginsF(0, 0, 0, 76));
    EXPECT_EQ(canvas->scrollIndicatorInsets(), QMarginsF(0, 0, 0, 76));

    // The inset lets the end of the page scroll above the palette.
    QWheelEvent wheel({300, 300}, canvas->mapToGlobal(QPointF(300, 300)), {}, {0, -120 * 10},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    // Nothing drawn, so the content is the 700-point view height; plus the 76 inset, minus the
    // view, gives 76.
    EXPECT_EQ(canvas->contentOffset().y(), 700 + 76 - 700);

    // The palette's choice is what the canvas draws with.
    QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("color-red")), Qt::LeftButton);
    EXPECT_EQ(canvas->tool().ink.color, ToolPicker::colors()[2]);
    EXPECT_TRUE(canvas->hasFocus()); // the palette takes no focus

    // A button taking the focus leaves the canvas first responder.
    QTest::mouseClick(screen.button, Qt::LeftButton);
    EXPECT_TRUE(picker->isShown());
    EXPECT_TRUE(canvas->isFirstResponder());

    // A text field taking it: the palette goes, and so does the inset.
    screen.field->setFocus();
    EXPECT_FALSE(picker->isShown());
    EXPECT_TRUE(picker->frameObscuredInView(screen.step).isNull());
    EXPECT_EQ(canvas->contentInset(), QMarginsF());
    stroke(canvas, Input::Stylus, {100, 100}, {200, 100}); // writing brings it back
    EXPECT_TRUE(picker->isShown());
    EXPECT_EQ(canvas->contentInset(), QMarginsF(0, 0, 0, 76));
    canvas->resignFirstResponder();
    EXPECT_FALSE(picker->isShown());
    canvas->becomeFirstResponder();
    EXPECT_TRUE(picker->isShown());

    // Appearing again (back from the next step) registers nothing twice.
    canvas->appear(screen.step, false);
    EXPECT_FALSE(canvas->allowsFingerDrawing());
    EXPECT_EQ(canvas->contentInset(), QMarginsF(0, 0, 0, 76));
}

TEST(ScribbleCanvas, WithoutAStepViewThereIsNoPaletteAndNoInset) {
    Screen screen;
    // Without a step view there is no palette, yet the finger setting is still applied.
    screen.canvas->appear(nullptr, true);
    EXPECT_EQ(screen.canvas->toolPicker(), nullptr);
    EXPECT_TRUE(screen.canvas->allowsFingerDrawing());
    EXPECT_EQ(screen.canvas->contentInset(), QMarginsF());
}

TEST(ScribbleCanvas, ReadOnlyShowsTheDrawingAsStoredAndIgnoresInput) {
    // At 768 wide zoom is 1; after the resize to 1000, a fitting canvas would zoom about 1.3, but
    // read-only is expected to stay at 1.
    Screen screen(QSize(768, 300));
    Drawing drawing;
    drawing.append(line({100, 100}, {300, 100}, 6));
    screen.canvas->setDrawing(drawing);
    screen.canvas->setReadOnly(true);
    screen.canvas->setAllowsFingerDrawing(true);
    screen.canvas->resize(1000, 300);
    EXPECT_EQ(screen.canvas->zoomScale(), 1.0);
    QSignalSpy changes(screen.canvas, &ScribbleCanvas::drawingDidChange);
    for (Input input : {Input::Stylus, Input::Mouse, Input::Finger}) {
        stroke(screen.canvas, input, {100, 200}, {300, 250});
    }
    // The focus request is refused while read-only.
    screen.canvas->becomeFirstResponder();
    EXPECT_EQ(screen.canvas->drawing(), drawing);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(screen.canvas->hasFocus());
    // The stored line shows at page y 100; the strokes tried near y 200 to 250 left nothing.
    const QImage shown = screen.canvas->grab().toImage();
    EXPECT_TRUE(inked(shown, {200, 100}));
    EXPECT_FALSE(inked(shown, {200, 200}));
}

// What the canvas shows after strokes, erasing and scrolling is exactly what a fresh
// canvas shows of the same drawing: the cached tiles never go stale.
TEST(ScribbleCanvas, CachedStrokesShowExactlyTheDrawing) {
    Screen screen(QSize(768, 600));
    ScribbleCanvas *canvas = screen.canvas;
    // A new canvas with the same size, drawing and offset paints from scratch, so any difference
    // comes from stale cached tiles.
    auto same = [&] {
        ScribbleCanvas fresh;
        fresh.resize(canvas->size());
        fresh.setDrawing(canvas->drawing());
        fresh.show();
        fresh.setContentOffset(canvas->contentOffset());
        // The scroll indicator aside, which shows only after scrolling.
        const QRect page(0, 0, canvas->width() - 8, canvas->height());
        return fresh.grab().toImage().copy(page) == canvas->grab().toImage().copy(page);
    };
    stroke(canvas, Input::Stylus, {50, 50}, {700, 80}, 0.7);
    // Painting here fills the tile cache, so the strokes after it must update existing tiles.
    canvas->grab(); // tiles made
    stroke(canvas, Input::Mouse, {60, 40}, {300, 550});
    canvas->setTool(DrawingTool::inking(Ink{Ink::Kind::Marker, Qt::blue, 20}));
    stroke(canvas, Input::Stylus, {600, 30}, {250, 260});
    EXPECT_TRUE(same());

    const QImage before = canvas->grab().toImage();
    // The first stroke from (50,50) to (700,80) passes (375,65).
    EXPECT_TRUE(inked(before, {375, 65}));
    canvas->setTool(DrawingTool::eraser());
    // At x 650 the first stroke is near y 78, inside this swipe, so it goes and two strokes
    // remain.
    stroke(canvas, Input::Stylus, {650, 70}, {650, 90});
    EXPECT_EQ(canvas->drawing().strokes().size(), 2u);
    EXPECT_TRUE(same());
    EXPECT_FALSE(inked(canvas->grab().toImage(), {650, 75}));

    canvas->setTool(DrawingTool::inking(Ink{}));
    // After scrolling by 300 the new stroke lands at page y 800 to 890, on tiles not shown before.
    canvas->setContentOffset({0, 300});
    stroke(canvas, Input::Stylus, {100, 500}, {700, 590});
    EXPECT_TRUE(same());
    canvas->setContentOffset({0, 0});
    EXPECT_TRUE(same());

    // A new drawing replaces all that was shown.
    canvas->setDrawing(Drawing());
    EXPECT_FALSE(inked(canvas->grab().toImage(), {60, 40}));
}

TEST(ScribbleCanvas, TheStrokeInProgressShowsBeforeItEnds) {
    Screen screen(QSize(768, 600));
    // Press and moves with no release: the stroke is painted but not yet in the drawing.
    sendTablet(screen.canvas, QEvent::TabletPress, {100, 300}, 1.0);
    for (int x = 110; x <= 400; x += 10) {
        sendTablet(screen.canvas, QEvent::TabletMove, {qreal(x), 300}, 1.0);
    }
    EXPECT_TRUE(screen.canvas->drawing().isEmpty());
    EXPECT_TRUE(inked(screen.canvas->grab().toImage(), {250, 300}));
    // A drawing set meanwhile drops the stroke in progress.
    screen.canvas->setDrawing(Drawing());
    // This release finds no stroke in progress and adds nothing.
    sendTablet(screen.canvas, QEvent::TabletRelease, {400, 300}, 1.0);
    EXPECT_TRUE(screen.canvas->drawing().isEmpty());
    EXPECT_FALSE(inked(screen.canvas->grab().toImage(), {250, 300}));
}

namespace {
// What the window shows on screen now: its backing store, with every partial repaint as it
// was made (a grab() would paint the whole widget afresh).
QImage onScreen(QWidget *widget) {
    // Reads the canvas's area of the window from the screen, mapping the canvas origin into window
    // coordinates.
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Pixels inked in `expected` that `shown` leaves (nearly) blank.
int missingInk(const QImage &shown, const QImage &expected) {
    int missing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // Dark below 128 in the expected image and near white above 200 in the shown one; edge
            // greys in between count neither way.
            if (qGray(expected.pixel(x, y)) < 128 && qGray(shown.pixel(x, y)) > 200) {
                ++missing;
            }
        }
    }
    return missing;
}

// Counts pixels darker than grey 128, the same threshold missingInk uses for the expected image.
int inkedPixels(const QImage &image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            inked += qGray(image.pixel(x, y)) < 128;
        }
    }
    return inked;
}
} // namespace

// A quick hand gives few, far-apart points; the screen is repainted between them, piece by
// piece. The stroke on screen before the pen lifts is the stroke that is kept.
TEST(ScribbleCanvas, AQuickStrokeInProgressLooksLikeTheFinishedStroke) {
    for (const Input input : {Input::Stylus, Input::Mouse}) {
        SCOPED_TRACE(input == Input::Stylus ? "stylus" : "mouse");
        Screen screen(QSize(768, 600));
        ScribbleCanvas *canvas = screen.canvas;
        // A fast zigzag with a curl: 40 to 90 points between events, pressure changing.
        QList<QPointF> points;
        // Fifteen zigzag points 45 apart across, alternating near y 120 and 260 to 280, then
        // eleven points 0.6 radians apart on an ellipse centred at (500,420).
        for (int i = 0; i <= 14; ++i) {
            points << QPointF(60 + i * 45, i % 2 ? 120 : 260 + 10 * (i % 3));
        }
        for (int i = 0; i <= 10; ++i) {
            const qreal a = i * 0.6;
            points << QPointF(500 + 120 * std::cos(a), 420 + 90 * std::sin(a));
        }
        // Pressure swings between 0.35 and 0.95, so width changes along the stroke.
        auto pressure = [](int i) { return 0.35 + 0.6 * std::abs(std::sin(i * 0.9)); };
        if (input == Input::Stylus) {
            sendTablet(canvas, QEvent::TabletPress, points[0], pressure(0));
        } else {
            sendMouse(canvas, QEvent::MouseButtonPress, points[0]);
        }
        for (int i = 1; i < points.size(); ++i) {
            if (input == Input::Stylus) {
                sendTablet(canvas, QEvent::TabletMove, points[i], pressure(i));
            } else {
                sendMouse(canvas, QEvent::MouseMove, points[i]);
            }
            // The screen catches up between two events of the hand.
            QCoreApplication::processEvents();
        }
        // One last pass so every pending repaint reaches the screen before capture.
        QCoreApplication::processEvents();
        ASSERT_TRUE(canvas->drawing().isEmpty()) << "still in progress";
        const QImage inProgress = onScreen(canvas);

        if (input == Input::Stylus) {
            sendTablet(canvas, QEvent::TabletRelease, points.back(), pressure(points.size() - 1));
        } else {
            sendMouse(canvas, QEvent::MouseButtonRelease, points.back());
        }
        ASSERT_EQ(canvas->drawing().strokes().size(), 1u);
        // A full repaint, so the captured image is the finished stroke as a whole.
        canvas->update();
        QCoreApplication::processEvents();
        const QImage finished = onScreen(canvas);

        const int ink = inkedPixels(finished);
        ASSERT_GT(ink, 2000) << "the finished stroke shows";
        // Less than 1% of the finished ink may differ each way: 3000 ink pixels allow up to 29.
        EXPECT_LT(missingInk(inProgress, finished), ink / 100)
            << "gaps in the stroke while it was drawn";
        EXPECT_LT(missingInk(finished, inProgress), ink / 100)
            << "ink on screen that the finished stroke does not have";
    }
}
