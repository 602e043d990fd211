#pragma once

#include "model/DocumentStore.h"
#include "platform/base/EventThread.h"
#include "store/common/StoreOptions.h"

#include <memory>

namespace vendara {

class SqliteEngine;

// The embedded store: one SQLite file in WAL mode. The connection lives on a worker thread;
// results and listener deliveries come back on the main thread. Writes made by other
// processes on the same file reach this process's listeners within a few polls.
class SqliteDocumentStore : public DocumentStore {
    Q_OBJECT
public:
    // nullptr and `error` when the file cannot be opened or is not a store of ours (an empty
    // file, another program's database or no database at all: such a file is left untouched).
    // A write waits up to `busyTimeoutMs` for another program's write, then fails "store busy".
    static std::unique_ptr<SqliteDocumentStore> open(const QString &path, QString *error,
                                                     StoreOpenMode mode = StoreOpenMode::Use,
                                                     int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~SqliteDocumentStore() override;

    QString backendName() const override { return QStringLiteral("sqlite"); }
    QString path() const { return m_path; }

    // How often the file is checked for other processes' writes (default 100 ms).
    static constexpr int WatchIntervalMs = 100;

protected:
    void doGet(const Query &query, QueryCallback completion) override;
    void doListen(quint64 listenerId, const Query &query) override;
    void doStopListening(quint64 listenerId) override;
    void doGetCounts(const CountQuery &query, CountCallback completion) override;
    void doListenCounts(quint64 listenerId, const CountQuery &query) override;
    void doCommit(WriteBatch batch, const QString &actor, WriteCompletion completion) override;
    void doCommitParts(std::shared_ptr<WriteBatchParts> parts, const QString &actor,
                       WriteCompletion completion) override;
    void doRecordAccountEvent(const AuditRecord &record, WriteCompletion completion) override;
    void doReadAudit(const AuditFilter &filter, AuditCallback completion) override;

private:
    SqliteDocumentStore(const QString &path, SqliteEngine *engine);
    // Runs `work` on the worker thread.
    void onWorker(std::function<void(SqliteEngine &)> work);

    QString m_path;
    EventThread m_thread{QStringLiteral("sqlite store")};
    SqliteEngine *m_engine; // owned; lives on m_thread
};

} // namespace vendara
