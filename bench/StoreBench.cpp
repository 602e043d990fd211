// Mapping a busy day and the day query on the embedded store.

#include "BenchData.h"

#include "model/AppointmentMapping.h"
#include "platform/base/AllocatorTuning.h"
#include "store/sqlite/SqliteDocumentStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace vendara;

namespace {

// The 100-day store is built once and kept next to the benchmark for later runs.
constexpr int Days = 100;
constexpr int PerDay = 1000;
const QDate FirstDay(2026, 9, 1);

QString storePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench-100-days.sqlite");
}

std::unique_ptr<DocumentStore> openBenchStore() {
    const bool exists = QFileInfo::exists(storePath());
    QString error;
    auto store = SqliteDocumentStore::open(storePath(), &error);
    if (!store) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(storePath()), qPrintable(error));
        std::exit(1);
    }
    if (exists) {
        return store;
    }
    std::fprintf(stderr, "building %d appointments over %d days (once)...\n", Days * PerDay, Days);
    int pending = 0;
    QEventLoop loop;
    for (int day = 0; day < Days; ++day) {
        for (int i = 0; i < PerDay; ++i) {
            const QDateTime when(FirstDay.addDays(day), QTime(8, 0).addSecs(i * 36));
            ++pending;
            store->set(store->document("appointments", QStringLiteral("a%1-%2").arg(day).arg(i)),
                       bench::appointmentFields(i, when), DocumentStore::SetMode::Replace,
                       [&](const StoreError *) {
                           if (--pending == 0) {
                               loop.quit();
                           }
                       });
        }
    }
    loop.exec();
    return store;
}

void BM_MapAppointments(benchmark::State &state) {
    std::vector<DocumentSnapshot> documents;
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 0));
    for (int i = 0; i < state.range(0); ++i) {
        documents.emplace_back(QStringLiteral("a%1").arg(i),
                               Value(bench::appointmentFields(i, when)));
    }
    for (auto _ : state) {
        for (const auto &document : documents) {
            benchmark::DoNotOptimize(appointmentFromDocument(document));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapAppointments)->Arg(10000)->Unit(benchmark::kMillisecond);

// Closed before the application object goes: a store left to static destruction waits for its
// worker thread forever.
std::unique_ptr<DocumentStore> benchStore;

void BM_DayQuery(benchmark::State &state) {
    if (!benchStore) {
        benchStore = openBenchStore();
    }
    DocumentStore *store = benchStore.get();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const Query query =
        appointmentsQuery(dayRange(QDateTime(FirstDay.addDays(50), QTime(12, 0), zone), zone));
    size_t found = 0;
    for (auto _ : state) {
        QEventLoop loop;
        store->getDocuments(query, [&](const QuerySnapshot *snapshot, const StoreError *) {
            found = snapshot ? snapshot->documents.size() : 0;
            // Decoding into records is part of what the day view pays.
            for (const auto &document : snapshot->documents) {
                benchmark::DoNotOptimize(appointmentFromDocument(document));
            }
            loop.quit();
        });
        loop.exec();
    }
    state.counters["appointments"] = double(found);
}
// Real time is what the day view waits; process CPU time includes the store's worker thread,
// which the default (this thread's) CPU time leaves out.
BENCHMARK(BM_DayQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchStore.reset();
    return 0;
}
