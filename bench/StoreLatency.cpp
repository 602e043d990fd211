// Write-to-listener-callback latency on the embedded store, in one process: the time from
// calling update() to the listener's callback showing the new value, on the main thread.

#include "BenchData.h"

#include "model/AppointmentMapping.h"
#include "platform/base/AllocatorTuning.h"
#include "store/sqlite/SqliteDocumentStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace vendara;

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QCoreApplication app(argc, argv);
    // The first argument gives the number of timed updates, 2000 by default.
    const int updates = argc > 1 ? atoi(argv[1]) : 2000;
    QTemporaryDir dir;
    QString error;
    auto store = SqliteDocumentStore::open(dir.filePath(QStringLiteral("latency.sqlite")), &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const DayRange today = todayRange();
    QEventLoop loop;
    // pending counts the seeding writes that have not yet called back; the last callback stops the
    // loop, so timing starts only once all 1000 documents are stored.
    int pending = 1000;
    for (int i = 0; i < 1000; ++i) {
        store->set(store->document("appointments", QStringLiteral("a%1").arg(i)),
                   bench::appointmentFields(i, today.start.addSecs(8 * 3600 + i * 36)),
                   DocumentStore::SetMode::Replace, [&](const StoreError *) {
                       if (--pending == 0) {
                           loop.quit();
                       }
                   });
    }
    loop.exec();

    QObject owner;
    qint64 expected = -1;
    QElapsedTimer timer;
    std::vector<double> samples;
    store->listen(&owner, appointmentsQuery(today),
                  [&](const QuerySnapshot *snapshot, const StoreError *) {
                      if (!snapshot) {
                          return;
                      }
                      for (const auto &change : snapshot->changes) {
                          const Value *severity = change.document.field(QStringLiteral("severity"));
                          // Only a modification that carries the severity just written counts as a
                          // sample. Earlier snapshots and changes from other writes do not stop
                          // the loop.
                          if (change.kind == DocumentChange::Modified && severity &&
                              severity->toInteger() == expected) {
                              samples.push_back(double(timer.nsecsElapsed()) / 1e6);
                              loop.quit();
                          }
                      }
                  });
    // Queued events get one turn before the first timed update.
    QCoreApplication::processEvents();
    for (int i = 0; i < updates; ++i) {
        expected = i;
        timer.start();
        // The index i % 1000 cycles through the seeded documents. Each write sets the severity to
        // i, which no earlier write used, so a matching change can only come from this update.
        store->update(store->document("appointments", QStringLiteral("a%1").arg(i % 1000)),
                      {{"severity", qint64(i)}});
        loop.exec();
    }
    std::sort(samples.begin(), samples.end());
    // The percentile is the sorted sample at index floor(q·(n−1)). With 2000 samples, the median
    // is index 999 and p99 is index floor(1979.01) = 1979.
    auto at = [&](double q) { return samples[size_t(q * double(samples.size() - 1))]; };
    // The lines are printed as table rows separated by '|': name, measured value, and target.
    std::printf(
        "sqlite write to listener callback, one process (median, %zu updates)|%.3f ms|under "
        "1 ms\n",
        samples.size(), at(0.5));
    std::printf("sqlite write to listener callback, one process (p99)|%.3f ms|\n", at(0.99));
    return 0;
}
