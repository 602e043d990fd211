// The day view with a very busy day: the first snapshot of 10,000 appointments into a shown
// table, and one modification applied to that list.

#include "BenchData.h"

#include "appointments/DayAppointmentList.h"
#include "appointments/DayViewController.h"
#include "platform/base/AllocatorTuning.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "platform/ui/Window.h"
#include "store/sqlite/SqliteDocumentStore.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace vendara;

namespace {
constexpr int Appointments = 10000;

// Six patient photos on disk, as the demo clinic has; the view's cache keeps them once loaded.
QStringList photos() {
    static QTemporaryDir dir;
    QStringList addresses;
    for (int i = 0; i < 6; ++i) {
        QImage photo(120, 120, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 60, 90, 220));
        const QString path = dir.filePath(QStringLiteral("patient%1.png").arg(i));
        photo.save(path);
        addresses.append(QUrl::fromLocalFile(path).toString());
    }
    return addresses;
}

QuerySnapshot busyDay() {
    static const QStringList addresses = photos();
    QuerySnapshot snapshot;
    const QDateTime start(QDate::currentDate(), QTime(7, 0));
    for (int i = 0; i < Appointments; ++i) {
        DocumentChange change;
        change.kind = DocumentChange::Added;
        change.newIndex = i;
        Value::Map fields = bench::appointmentFields(i, start.addSecs(i * 5));
        fields["patient_image"] = Value(addresses[i % addresses.size()]);
        change.document =
            DocumentSnapshot(QStringLiteral("a%1").arg(i, 5, 10, QLatin1Char('0')), Value(fields));
        snapshot.documents.push_back(change.document);
        snapshot.changes.push_back(change);
    }
    return snapshot;
}

struct Screen {
    Screen() {
        QString error;
        store = SqliteDocumentStore::open(dir.filePath(QStringLiteral("store.sqlite")), &error);
        window.resize(1024, 768);
        day = new DayViewController(*store);
        window.setRootViewController(new NavigationController(day));
        window.show();
        // The empty day of the real store arrives first.
        while (day->reloadCount() == 0) {
            QCoreApplication::processEvents();
        }
    }
    QTemporaryDir dir;
    std::unique_ptr<DocumentStore> store;
    Window window;
    DayViewController *day;
};

void BM_FirstSnapshotOf10000(benchmark::State &state) {
    const QuerySnapshot snapshot = busyDay();
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<Screen>();
        state.ResumeTiming();
        screen->day->handleAppointmentsSnapshot(&snapshot, nullptr);
        benchmark::DoNotOptimize(screen->day->dataTableView->cellForRow({0, 0}));
        state.PauseTiming();
        if (screen->day->dataSourceArray().size() != Appointments) {
            state.SkipWithError("the table is not filled");
        }
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSnapshotOf10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OneModificationOf10000(benchmark::State &state) {
    const QuerySnapshot snapshot = busyDay();
    Screen screen;
    screen.day->handleAppointmentsSnapshot(&snapshot, nullptr);
    // The photos arrive and the screen settles, as it would before the doctor works.
    for (int settle = 0; settle < 50; ++settle) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    // Check-ins somewhere in the middle of the day, made beforehand.
    std::vector<QuerySnapshot> checkIns;
    const QDateTime when = QDateTime::currentDateTime();
    for (int index = 5000; index < 5100; ++index) {
        DocumentChange modified;
        modified.kind = DocumentChange::Modified;
        Value::Map fields = bench::appointmentFields(index, when);
        fields["appointment_status"] = Value(2);
        modified.document = DocumentSnapshot(
            QStringLiteral("a%1").arg(index, 5, 10, QLatin1Char('0')), Value(fields));
        modified.oldIndex = modified.newIndex = index;
        checkIns.emplace_back().changes.push_back(modified);
    }
    size_t i = 0;
    for (auto _ : state) {
        const QuerySnapshot &change = checkIns[i++ % checkIns.size()];
        screen.day->handleAppointmentsSnapshot(&change, nullptr);
        // The event loop runs between two deliveries.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OneModificationOf10000)->Unit(benchmark::kMicrosecond);
// The same modification applied to the list alone (what the screen does before it reloads the
// rows that show).
void BM_OneModificationOf10000ListOnly(benchmark::State &state) {
    const QuerySnapshot snapshot = busyDay();
    DayAppointmentList list;
    list.apply(snapshot);
    DocumentChange modified;
    modified.kind = DocumentChange::Modified;
    Value::Map fields = bench::appointmentFields(5000, QDateTime::currentDateTime());
    fields["appointment_status"] = Value(2);
    modified.document = DocumentSnapshot(QStringLiteral("a05000"), Value(fields));
    QuerySnapshot change;
    change.changes.push_back(modified);
    for (auto _ : state) {
        list.apply(change);
        benchmark::DoNotOptimize(list.waitingCount());
    }
}
BENCHMARK(BM_OneModificationOf10000ListOnly)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QApplication app(argc, argv);
    Style::install(app, AppStyleSheet); // screens look as in the app
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
