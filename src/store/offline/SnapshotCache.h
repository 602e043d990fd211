#pragma once

#include "platform/base/EventThread.h"
#include "store/offline/SnapshotCacheFile.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vendara {

// A SnapshotCacheFile used off the main thread: entries are read and written on a thread of
// the cache's own, so a large day never holds up a screen. Writes are coalesced: the newest
// results of each key are written at most once a SaveDelayMs, and whatever is due when the
// cache closes is written before it does. Main thread only; answers arrive there.
class SnapshotCache : public QObject {
    Q_OBJECT
public:
    using Documents = std::vector<DocumentSnapshot>;
    static constexpr int SaveDelayMs = 1000;

    explicit SnapshotCache(std::unique_ptr<SnapshotCacheFile> file, QObject *parent = nullptr);
    ~SnapshotCache() override;

    // The entry of `key` (nullopt when there is none), given to `answer` on the main thread
    // unless the cache is gone by then.
    void load(const QString &key, std::function<void(std::optional<Documents>)> answer);
    // The newest results of `key`, to be written within SaveDelayMs.
    void keep(const QString &key, Documents documents);

private:
    void writeDue();
    void onWorker(std::function<void(SnapshotCacheFile &)> work);

    EventThread m_thread{QStringLiteral("listener cache")};
    QObject *m_worker;                         // lives on m_thread
    std::shared_ptr<SnapshotCacheFile> m_file; // used on m_thread only
    QHash<QString, Documents> m_due;
    QTimer m_timer;
    std::shared_ptr<std::atomic<bool>> m_failureReported;
};

} // namespace vendara
