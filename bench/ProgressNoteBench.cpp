// The raster note view under a stylus: one move event carrying four coalesced samples on a
// full-screen view (1024 x 768 points at scale 2), handled and painted (the widget's update
// is delivered, so the repaint is in the figure). And the crop-and-save of a 400-point note:
// the crop to the lowest point and the PNG that goes to file storage.
#include "platform/AllocatorTuning.h"
#include "timeline/CanvasView.h"
#include "timeline/ProgressNoteArchive.h"
#include "timeline/ProgressNoteViewController.h"

#include <QApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace vendara;

namespace {

using Touch = CanvasView::Touch;

struct Screen {
    QWidget window;
    CanvasView *canvas = new CanvasView(&window);
    explicit Screen(QSize size) {
        window.resize(size);
        canvas->setGeometry(QRect(QPoint(), size));
        canvas->setContentScaleFactor(2);
        window.show();
        while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    void deliverUpdates() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
};

// Handwriting-like movement: along a line with a wobble.
QPointF pen(int i) {
    return QPointF(80 + std::fmod(i * 1.5, 860),
                   100 + 30 * ((i / 573) % 20) + 8 * std::sin(i * 0.3));
}

void BM_StylusMoveOnNote(benchmark::State &state) {
    Screen screen(QSize(1024, 768));
    CanvasView &view = *screen.canvas;
    int i = 0;
    view.touchesBegan({Touch{pen(0), pen(0), pen(0), pen(0), CanvasView::TouchKind::Stylus}});
    for (auto _ : state) {
        std::vector<Touch> coalesced;
        for (int k = 0; k < 4; ++k, ++i) {
            coalesced.push_back(
                Touch{pen(i + 1), pen(i), pen(i + 1), pen(i), CanvasView::TouchKind::Stylus});
        }
        const Touch predicted{pen(i + 2), pen(i + 1), pen(i + 2), pen(i + 1),
                              CanvasView::TouchKind::Stylus};
        view.touchesMoved({coalesced.back()}, coalesced, {predicted});
        screen.deliverUpdates();
    }
}
BENCHMARK(BM_StylusMoveOnNote)->Unit(benchmark::kMicrosecond);

void BM_CropAndSaveNote(benchmark::State &state) {
    Screen screen(QSize(1024, 400));
    CanvasView &view = *screen.canvas;
    // A full note: lines of writing down to y = 400.
    for (int line = 0; line < 10; ++line) {
        const qreal y = 30 + line * 37;
        view.touchesBegan(
            {Touch{{60, y}, {60, y}, {60, y}, {60, y}, CanvasView::TouchKind::Stylus}});
        QPointF before(60, y);
        for (int x = 62; x < 960; x += 2) {
            const QPointF at(x, y + 8 * std::sin(x * 0.2));
            view.touchesMoved({Touch{at, before, at, before, CanvasView::TouchKind::Stylus}});
            before = at;
        }
        view.touchesEnded({Touch{before, before, before, before, CanvasView::TouchKind::Stylus}});
    }
    view.touchesBegan(
        {Touch{{500, 390}, {500, 390}, {500, 390}, {500, 390}, CanvasView::TouchKind::Stylus}});
    view.touchesMoved(
        {Touch{{500, 400}, {500, 390}, {500, 400}, {500, 390}, CanvasView::TouchKind::Stylus}});
    view.touchesEnded(
        {Touch{{500, 400}, {500, 400}, {500, 400}, {500, 400}, CanvasView::TouchKind::Stylus}});
    size_t bytes = 0;
    for (auto _ : state) {
        const QImage note = cropProgressNote(view);
        const QByteArray png = ProgressNoteArchive::png(note);
        bytes = size_t(png.size());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_CropAndSaveNote)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    keepFreedMemoryForReuse(); // as the app's main() does
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
