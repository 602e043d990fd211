// The pinned-header grid layout of the week grid: a full build, and the re-pin that every
// scroll step runs (it moves only the first row and column), for the week's 27 x 7 cells and
// for 1,000 x 50. BM_GridScrollStep adds what the collection view does on a scroll step:
// the re-pin, the query of the visible rectangle and placing the cells.
#include "calendar/CustomCollectionViewLayout.h"
#include "platform/AllocatorTuning.h"
#include "platform/CollectionView.h"
#include "platform/Console.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
using namespace vendara;

struct Grid : CollectionViewLayoutHost {
    int sections = 0;
    int items = 0;
    QPointF offset;
    int numberOfSections() const override { return sections; }
    int numberOfItemsInSection(int) const override { return items; }
    QRectF frame() const override { return QRectF(0, 0, 984, 627); }
    QPointF contentOffset() const override { return offset; }
};

void BM_GridBuild(benchmark::State &state) {
    Grid grid;
    grid.sections = int(state.range(0));
    grid.items = int(state.range(1));
    for (auto _ : state) {
        CustomCollectionViewLayout layout;
        layout.numberOfColumns = grid.items;
        layout.setCollectionView(&grid);
        layout.prepareLayout();
        benchmark::DoNotOptimize(layout.contentSize);
    }
}
BENCHMARK(BM_GridBuild)->Args({27, 7})->Args({1000, 50})->Unit(benchmark::kMicrosecond);

void BM_GridRepin(benchmark::State &state) {
    Grid grid;
    grid.sections = int(state.range(0));
    grid.items = int(state.range(1));
    CustomCollectionViewLayout layout;
    layout.numberOfColumns = grid.items;
    layout.setCollectionView(&grid);
    layout.prepareLayout();
    qreal step = 0;
    for (auto _ : state) {
        // One scroll step further each time.
        step += 1;
        grid.offset = QPointF(step, step * 2);
        layout.prepareLayout();
        benchmark::DoNotOptimize(layout.itemAttributes.front().front().frame);
    }
    if (layout.itemAttributes.front().front().frame.topLeft() != grid.offset) {
        state.SkipWithError("the corner did not follow the scroll position");
    }
}
BENCHMARK(BM_GridRepin)->Args({27, 7})->Args({1000, 50})->Unit(benchmark::kMicrosecond);

class Cells : public CollectionViewDataSource {
public:
    int sections = 0;
    int items = 0;
    int numberOfSections(CollectionView &) override { return sections; }
    int numberOfItemsInSection(CollectionView &, int) override { return items; }
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &path) override {
        return view.dequeueReusableCell(QStringLiteral("cell"), path);
    }
};

void BM_GridScrollStep(benchmark::State &state) {
    Cells cells;
    cells.sections = int(state.range(0));
    cells.items = int(state.range(1));
    auto owned = std::make_unique<CustomCollectionViewLayout>();
    owned->numberOfColumns = cells.items;
    CollectionView view(std::move(owned));
    view.resize(984, 627);
    view.registerCell(QStringLiteral("cell"), [] {
        auto *cell = new CollectionViewCell;
        cell->setBackgroundColor(Qt::white);
        return cell;
    });
    view.setDataSource(&cells);
    view.reloadData();
    view.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // Down and right one row and column at a time, as a slow finger would.
        step = (step + 7) % 2000;
        view.setContentOffset(QPointF(step, step));
    }
}
BENCHMARK(BM_GridScrollStep)->Args({27, 7})->Args({1000, 50})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vendara::Console::setSink(nullptr);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
