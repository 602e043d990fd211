// The general examination form's printed document: three pages drawn from the form's own
// rows, with ticked findings and writing in all six areas.

#include "casesheet/TamselTableViewController.h"
#include "platform/base/AllocatorTuning.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace vendara;

namespace {

// Hand-writing-like strokes: `lines` wavy lines with changing pressure.
Drawing writing(int seed, int lines) {
    Drawing drawing;
    for (int line = 0; line < lines; ++line) {
        Stroke stroke;
        for (int i = 0; i < 60; ++i) {
            const qreal x = 20 + i * 11;
            const qreal y = 40 + line * 40 + 12 * std::sin((i + seed * 7 + line) / 4.0);
            stroke.points.push_back({QPointF(x, y), 0.5 + 0.5 * std::sin(i / 9.0), i / 60.0});
        }
        drawing.append(stroke);
    }
    return drawing;
}

void BM_TamselPdf(benchmark::State &state) {
    auto form = std::make_unique<TamselTableViewController>();
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->resize(768, 1024);
    form->loadViewIfNeeded();
    form->show();
    QApplication::processEvents();
    int seed = 0;
    const int lines[] = {2, 2, 2, 6, 6, 10};
    for (ScribbleCanvas *canvas : form->canvases()) {
        canvas->setDrawing(writing(seed, lines[seed]));
        ++seed;
    }
    for (int item : {0, 2, 5}) {
        form->collectionView1->selectItem({0, item});
    }
    form->builtCollectionView->selectItem({0, 1});
    form->createPdf(); // rows made once, as after the doctor has scrolled the form
    qint64 bytes = 0;
    for (auto _ : state) {
        form->createPdf();
        bytes = form->pdfData.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_kB"] = double(bytes) / 1024.0;
    // With VENDARA_BENCH_PDF_DIR set, the document is kept there to look at.
    const QString dir = qEnvironmentVariable("VENDARA_BENCH_PDF_DIR");
    QFile file(QDir(dir).filePath(QStringLiteral("TamselPdf.pdf")));
    if (!dir.isEmpty() && file.open(QIODevice::WriteOnly)) {
        file.write(form->pdfData);
    }
}

BENCHMARK(BM_TamselPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
