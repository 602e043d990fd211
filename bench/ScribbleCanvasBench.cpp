// The scribble canvas under a stylus: one move event on a page that already holds 2,000
// strokes, handled and painted (the widget's update is delivered, so the repaint of the
// changed pixels is in the figure). A 240 Hz pencil leaves about 4 ms per event.
#include "platform/base/AllocatorTuning.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace vendara;

namespace {

const QPointingDevice *pencil() {
    static QPointingDevice device(
        QStringLiteral("pencil"), 4242, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &device;
}

// Handwriting-like scribbles: 16 words a line right of a margin, lines 30 points apart, down
// a long page (the part on screen holds about 300 of 2,000 strokes).
Drawing handwriting(int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<qreal> jitter(-1.0, 1.0);
    const qreal noise = 0.3; // points of unsteadiness in hand and digitizer
    Drawing drawing;
    for (int i = 0; i < count; ++i) {
        const QPointF origin(100 + (i % 16) * 40, 40 + (i / 16) * 30);
        Stroke stroke;
        stroke.ink.width = 3;
        const int points = 24 + int(8 * jitter(random));
        for (int p = 0; p < points; ++p) {
            const qreal t = qreal(p) / points;
            stroke.points.push_back(
                {origin + QPointF(30 * t + noise * jitter(random),
                                  8 * std::sin(t * 9 + i) + noise * jitter(random)),
                 0.5 + 0.4 * std::sin(t * 3), t * 0.2});
        }
        drawing.append(std::move(stroke));
    }
    return drawing;
}

struct Page {
    QWidget window;
    ScribbleCanvas *canvas = new ScribbleCanvas(&window);
    int paints = 0;

    explicit Page(int strokes) {
        window.resize(1024, 768);
        canvas->setGeometry(0, 0, 1024, 768);
        canvas->setDrawing(handwriting(strokes));
        window.show();
        while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        deliverUpdates();
        canvas->repaint(); // the committed strokes are in the tiles before timing
    }
    void deliverUpdates() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
    void send(QEvent::Type type, QPointF at, qreal pressure) {
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent event(type, pencil(), at, canvas->mapToGlobal(at), pressure, 0, 0, 0, 0, 0,
                           Qt::NoModifier, button,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(canvas, &event);
    }
};

// Counts the paint events the canvas gets, to show that each move was painted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// One stroke after another across the page, each of 240 moves (a second of writing).
void runMoves(benchmark::State &state, bool eraser) {
    Page page(int(state.range(0)));
    if (eraser) {
        page.canvas->setTool(DrawingTool::eraser());
    }
    PaintCounter counter;
    page.canvas->installEventFilter(&counter);
    int move = 0;
    int line = 0;
    auto at = [&](int i) {
        if (eraser) {
            // Down the margin: every move searches the strokes and none goes.
            return QPointF(40 + 4 * std::sin(i / 4.0) + (line % 5) * 10, 40 + i * 2.5);
        }
        return QPointF(140 + i * 3.5, 100 + (line % 30) * 20 + 4 * std::sin(i / 4.0));
    };
    page.send(QEvent::TabletPress, at(0), 0.5);
    for (auto _ : state) {
        if (++move == 240) {
            state.PauseTiming();
            page.send(QEvent::TabletRelease, at(move - 1), 0.5);
            page.deliverUpdates();
            move = 1;
            ++line;
            page.send(QEvent::TabletPress, at(0), 0.5);
            page.deliverUpdates();
            state.ResumeTiming();
        }
        page.send(QEvent::TabletMove, at(move), 0.5 + 0.3 * std::sin(move / 7.0));
        page.deliverUpdates();
    }
    state.counters["paints per move"] =
        benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    state.counters["strokes"] = double(page.canvas->drawing().strokes().size());
}

void BM_StylusMove(benchmark::State &state) {
    runMoves(state, false);
}
BENCHMARK(BM_StylusMove)->ArgName("strokes")->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_EraserMove(benchmark::State &state) {
    runMoves(state, true);
}
BENCHMARK(BM_EraserMove)->ArgName("strokes")->Arg(2000)->Unit(benchmark::kMicrosecond);

// Lifting the pencil: the stroke joins the drawing and the cached tiles, the page grows.
void BM_StrokeEnd(benchmark::State &state) {
    Page page(int(state.range(0)));
    int line = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qreal y = 100 + (line++ % 30) * 20;
        page.send(QEvent::TabletPress, {140, y}, 0.5);
        for (int i = 1; i < 60; ++i) {
            page.send(QEvent::TabletMove, {140 + i * 3.5, y + 4 * std::sin(i / 4.0)}, 0.5);
        }
        page.deliverUpdates();
        state.ResumeTiming();
        page.send(QEvent::TabletRelease, {140 + 59 * 3.5, y}, 0.5);
        page.deliverUpdates();
    }
}
BENCHMARK(BM_StrokeEnd)
    ->ArgName("strokes")
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(500);

// Showing a 2,000-stroke drawing afresh (a step shown again, a new drawing): every tile on
// screen is rendered.
void BM_FirstPaint(benchmark::State &state) {
    Page page(int(state.range(0)));
    const Drawing drawing = page.canvas->drawing();
    for (auto _ : state) {
        state.PauseTiming();
        page.canvas->setDrawing(Drawing());
        page.canvas->repaint();
        state.ResumeTiming();
        page.canvas->setDrawing(drawing);
        page.canvas->repaint();
    }
}
BENCHMARK(BM_FirstPaint)->ArgName("strokes")->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
