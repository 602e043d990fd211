// The pinned-header grid layout of the week grid: a full build, and the re-pin that every
// scroll step runs (it moves only the first row and column), for the week's 27 x 7 cells and
// for 1,000 x 50. BM_GridScrollStep adds what the collection view does on a scroll step:
// the re-pin, the query of the visible rectangle and placing the cells.
// The live pages over a store of 100,000 appointments (1,000 a week for 100 weeks):
// BM_WeekFirstFill is the week page from its load to its grid filled with the week's 1,000,
// BM_MonthCounts42 the month page from its load to the counts of its 42 days shown; both
// include the store's query and its delivery.
#include "BenchData.h"
#include "calendar/CustomCollectionViewLayout.h"
#include "calendar/MonthViewController.h"
#include "calendar/WeekViewController.h"
#include "platform/base/AllocatorTuning.h"
#include "platform/base/Console.h"
#include "platform/ui/Style.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/CollectionView.h"
#include "store/sqlite/SqliteDocumentStore.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>
#include <functional>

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

// 100 weeks from Monday 1 January 2024, 1,000 appointments each, Monday to Saturday in the
// clinic's slots, in Kolkata. Built once and kept next to the benchmark.
constexpr int Weeks = 100;
constexpr int PerWeek = 1000;
const QDate FirstMonday(2024, 1, 1);
const char *const Zone = "Asia/Kolkata";

QDateTime appointmentTime(int week, int i) {
    const int slot = (i / 6) % 26;
    const int minutes = slot < 14 ? 8 * 60 + 30 + slot * 15 : 14 * 60 + (slot - 14) * 15;
    return QDateTime(FirstMonday.addDays(week * 7 + i % 6), QTime(minutes / 60, minutes % 60),
                     QTimeZone(Zone));
}

// Closed before the application object goes: its worker thread quits through the event loop.
std::unique_ptr<DocumentStore> openedStore;

DocumentStore &benchStore() {
    if (openedStore) {
        return *openedStore;
    }
    openedStore = [] {
        const QString path =
            QCoreApplication::applicationDirPath() + QStringLiteral("/bench-100-weeks.sqlite");
        const bool exists = QFileInfo::exists(path);
        QString error;
        std::unique_ptr<DocumentStore> opened = SqliteDocumentStore::open(path, &error);
        if (!opened) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
            std::exit(1);
        }
        if (!exists) {
            std::fprintf(stderr, "building %d appointments over %d weeks (once)...\n",
                         Weeks * PerWeek, Weeks);
            int pending = 0;
            QEventLoop loop;
            for (int week = 0; week < Weeks; ++week) {
                for (int i = 0; i < PerWeek; ++i) {
                    ++pending;
                    opened->set(
                        opened->document("appointments", QStringLiteral("w%1-%2").arg(week).arg(i)),
                        bench::appointmentFields(i, appointmentTime(week, i)),
                        DocumentStore::SetMode::Replace, [&](const StoreError *) {
                            if (--pending == 0) {
                                loop.quit();
                            }
                        });
                }
            }
            loop.exec();
        }
        return opened;
    }();
    return *openedStore;
}

CalendarContext clockAt(const QDate &day) {
    CalendarContext context;
    const QDateTime now = QDateTime(day, QTime(10, 0), QTimeZone(Zone)).toUTC();
    context.now = [now] { return now; };
    context.timeZone = QString::fromLatin1(Zone);
    context.locale = QStringLiteral("en_IN");
    return context;
}

// Runs the event loop until `done`, for at most ten seconds. It sleeps between events, as the
// app's loop does: a loop that spins takes the store's worker's core on a small machine.
bool spinUntil(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    QTimer deadline;
    deadline.start(10000);
    while (!done() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}

void BM_WeekFirstFill(benchmark::State &state) {
    DocumentStore &store = benchStore();
    const QDate monday = FirstMonday.addDays(7 * 50); // 9 December 2024
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->resize(1024, 768);
        auto *week = new WeekViewController(clockAt(monday.addDays(2)), &store);
        state.ResumeTiming();
        window->setRootViewController(week);
        window->show();
        const bool filled = spinUntil([&] { return week->storeBookings().size() == PerWeek; });
        week->weekCollectionView()->layoutIfNeeded();
        state.PauseTiming();
        if (!filled) {
            state.SkipWithError("the week's 1,000 appointments did not show");
            break;
        }
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// CPU is the whole process's: the store's worker included.
BENCHMARK(BM_WeekFirstFill)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10);

void BM_MonthCounts42(benchmark::State &state) {
    DocumentStore &store = benchStore();
    // September 2024 begins on a Sunday: 26 August to 6 October, six weeks of 1,000.
    const QDate day(2024, 9, 16);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->resize(1024, 768);
        auto *month = new MonthViewController(clockAt(day), &store);
        state.ResumeTiming();
        window->setRootViewController(month);
        window->show();
        const bool counted = spinUntil([&] {
            const DayCounts &counts = month->storeCounts();
            int total = 0;
            for (int i = 0; i < counts.days(); ++i) {
                total += counts.on(counts.first().addDays(i));
            }
            return total == 6 * PerWeek;
        });
        month->calendarCV()->layoutIfNeeded();
        state.PauseTiming();
        if (!counted || month->storeCounts().days() != 42) {
            state.SkipWithError("the 42 days' counts did not show");
            break;
        }
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MonthCounts42)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vendara::Console::setSink(nullptr);
    QApplication application(argc, argv);
    Style::install(application, AppStyleSheet); // screens look as in the app
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openedStore.reset();
    return 0;
}
