/*
 * Runs a SnapshotCacheFile on a worker thread and batches its writes. keep puts the newest
 * documents of a key in m_due and arms a one-shot timer. writeDue hands the whole batch to the
 * worker when the timer fires or the cache is destroyed. load answers from m_due first, because
 * those documents are newer than the file; otherwise it reads the file on the worker and posts the
 * answer back to the cache's own thread. The file is reached only through onWorker, so its calls
 * run in queue order on one thread.
 */
#include "store/offline/SnapshotCache.h"

#include "platform/base/Console.h"

#include <QMetaObject>

#include <atomic>

namespace vendara {

SnapshotCache::SnapshotCache(std::unique_ptr<SnapshotCacheFile> file, QObject *parent)
    : QObject(parent)
    , m_worker(new QObject)
    , m_file(std::move(file))
    , m_failureReported(std::make_shared<std::atomic<bool>>(false)) {
    m_thread.start(m_worker);
    m_timer.setSingleShot(true);
    m_timer.setInterval(SaveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &SnapshotCache::writeDue);
}

SnapshotCache::~SnapshotCache() {
    // Queues whatever is still due before stopping the thread, so a result kept just before
    // closing is not lost.
    writeDue();
    m_thread.stop(EventThread::Queued::Run); // behind the writes already queued
}

void SnapshotCache::onWorker(std::function<void(SnapshotCacheFile &)> work) {
    // The lambda holds its own share of m_file, so a queued task keeps the file alive even while
    // the cache is being torn down.
    QMetaObject::invokeMethod(
        m_worker, [file = m_file, work = std::move(work)] { work(*file); }, Qt::QueuedConnection);
}

void SnapshotCache::load(const QString &key, std::function<void(std::optional<Documents>)> answer) {
    auto due = m_due.constFind(key);
    if (due != m_due.constEnd()) {
        // Newer than the file's copy.
        QMetaObject::invokeMethod(
            this, [answer = std::move(answer), documents = *due] { answer(documents); },
            Qt::QueuedConnection);
        return;
    }
    onWorker([this, key, answer = std::move(answer)](SnapshotCacheFile &file) {
        auto entry = file.load(key);
        std::optional<Documents> documents;
        if (entry) {
            documents = std::move(entry->documents);
        }
        // Dropped when the cache is gone by then.
        QMetaObject::invokeMethod(
            this,
            [answer, documents = std::make_shared<std::optional<Documents>>(std::move(documents))] {
                answer(std::move(*documents));
            },
            Qt::QueuedConnection);
    });
}

void SnapshotCache::keep(const QString &key, Documents documents) {
    m_due.insert(key, std::move(documents));
    // A running timer is not restarted by later keeps, so a steady stream of results is still
    // written within SaveDelayMs of the first one.
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void SnapshotCache::writeDue() {
    m_timer.stop();
    if (m_due.isEmpty()) {
        return;
    }
    onWorker(
        [due = std::exchange(m_due, {}), reported = m_failureReported](SnapshotCacheFile &file) {
            for (auto it = due.constBegin(); it != due.constEnd(); ++it) {
                QString error;
                if (!file.save(it.key(), it.value(), &error) && !reported->exchange(true)) {
                    // Once: a tablet without its cache still works, it only shows less offline.
                    Console::line(QStringLiteral("Error : ") + error);
                }
            }
        });
}

} // namespace vendara
