// The raster note view under a stylus: one move event carrying four coalesced samples on a
// full-screen view (1024 x 768 points at scale 2), handled and painted (the widget's update
// is delivered, so the repaint is in the figure). And the crop-and-save of a 400-point note
// as the screen does it on Save: the crop to the lowest point and the hand-over to the
// archive (a real SQLite store and storage folder); the PNG is made on the archive's worker,
// measured on its own as BM_EncodeNotePng.
#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "platform/base/AllocatorTuning.h"
#include "store/StoreFactory.h"
#include "store/files/DirFileStore.h"
#include "timeline/CanvasView.h"
#include "timeline/ProgressNoteArchive.h"
#include "timeline/ProgressNoteViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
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

// A full note: lines of writing down to y = 400.
void writeFullNote(CanvasView &view) {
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
}

// What the screen's thread spends on Save.
void BM_CropAndSaveNote(benchmark::State &state) {
    Screen screen(QSize(1024, 400));
    CanvasView &view = *screen.canvas;
    writeFullNote(view);
    QTemporaryDir dir;
    QString error;
    auto documents =
        openDocumentStore(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.db")),
                          Configuration(dir.filePath(QStringLiteral("vendara.conf"))), &error,
                          StoreOpenMode::Initialize);
    auto files = DirFileStore::open(dir.filePath(QStringLiteral("files")), &error);
    if (!documents || !files) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    bool written = false;
    documents->set(
        documents->document(QStringLiteral("appointments"), QStringLiteral("BenchAppointment")),
        {{QStringLiteral("patient_id"), QStringLiteral("P1")}}, DocumentStore::SetMode::Replace,
        [&](const StoreError *) { written = true; });
    while (!written) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ProgressNoteArchive archive(*documents, *files);
    QDateTime time = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        const QImage note = cropProgressNote(view);
        time = time.addMSecs(1);
        archive.keep(QStringLiteral("BenchAppointment"), QStringLiteral("P1"),
                     QStringLiteral("dr.bench"), note, time, nullptr);
        // The worker and the store finish off the clock.
        state.PauseTiming();
        QElapsedTimer waited;
        waited.start();
        while (archive.waitingCount() > 0 && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
    }
}
// A fixed count: each save's worker and store time is waited for off the clock.
BENCHMARK(BM_CropAndSaveNote)->Unit(benchmark::kMillisecond)->Iterations(20);

// The worker's share: the PNG of a full 400-point note.
void BM_EncodeNotePng(benchmark::State &state) {
    Screen screen(QSize(1024, 400));
    CanvasView &view = *screen.canvas;
    writeFullNote(view);
    const QImage note = cropProgressNote(view);
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray png = ProgressNoteArchive::png(note);
        bytes = size_t(png.size());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeNotePng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    keepFreedMemoryForReuse(); // as the app's main() does
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
