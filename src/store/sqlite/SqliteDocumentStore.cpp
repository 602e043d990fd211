/*
 * Puts the store interface onto an SqliteEngine that runs on its own thread. Each do* call wraps
 * its work in a lambda that onWorker() posts to the engine. Results come back through the finish*
 * helpers, and listener output comes back through the sinks set in the constructor. Posted jobs
 * run in the order they were posted, so a read asked for after a write runs after it. The store
 * owns the engine, starts its thread and polling on construction, and stops the thread when
 * destroyed.
 */
#include "store/sqlite/SqliteDocumentStore.h"

#include "store/sqlite/SqliteEngine.h"

namespace vendara {

std::unique_ptr<SqliteDocumentStore> SqliteDocumentStore::open(const QString &path, QString *error,
                                                               StoreOpenMode mode,
                                                               int busyTimeoutMs) {
    auto engine = SqliteEngine::open(path, error, mode, busyTimeoutMs);
    if (!engine) {
        return nullptr;
    }
    // The engine leaves its unique_ptr here, and from now on the store owns it through a raw
    // pointer.
    return std::unique_ptr<SqliteDocumentStore>(new SqliteDocumentStore(path, engine.release()));
}

// The sinks are set before the thread starts, so nothing can arrive from the worker before there
// is somewhere to send it.
SqliteDocumentStore::SqliteDocumentStore(const QString &path, SqliteEngine *engine)
    : m_path(path)
    , m_engine(engine) {
    // Deliveries are queued to this object: once it is gone, pending ones are dropped.
    m_engine->setSinks({
        [this](quint64 id, QuerySnapshot snapshot) { queueDelivery(id, std::move(snapshot)); },
        [this](quint64 id, StoreError error) { queueDeliveryError(id, std::move(error)); },
        [this](quint64 id, std::vector<qint64> counts) {
            queueCountDelivery(id, std::move(counts));
        },
    });
    // Results are freed on the worker that made them.
    setReleaser(m_engine);
    m_thread.start(m_engine);
    // Posted as the first job, so polling begins on the worker thread with WatchIntervalMs.
    onWorker([](SqliteEngine &engine) { engine.startWatching(WatchIntervalMs); });
}

SqliteDocumentStore::~SqliteDocumentStore() {
    // Queued after every write already asked for, so none is lost; then the connection
    // closes on its own thread.
    m_thread.stop(EventThread::Queued::Run);
}

void SqliteDocumentStore::onWorker(std::function<void(SqliteEngine &)> work) {
    SqliteEngine *engine = m_engine;
    // Captures the engine, not the store; the queued connection runs the lambda in the event loop
    // of the engine's thread, one job after another in posting order.
    QMetaObject::invokeMethod(
        engine, [engine, work = std::move(work)] { work(*engine); }, Qt::QueuedConnection);
}

void SqliteDocumentStore::doGet(const Query &query, QueryCallback completion) {
    onWorker([this, query, completion = std::move(completion)](SqliteEngine &engine) {
        QString error;
        // read() fills in this count, and finishRead() passes it on with the result.
        std::size_t damaged = 0;
        auto documents = engine.read(query, &error, &damaged);
        finishRead(completion, std::move(documents), error, damaged);
    });
}

void SqliteDocumentStore::doListen(quint64 listenerId, const Query &query) {
    // Listening has no completion: the first snapshot, or an error, arrives through the sinks.
    onWorker([listenerId, query](SqliteEngine &engine) { engine.listen(listenerId, query); });
}

void SqliteDocumentStore::doGetCounts(const CountQuery &query, CountCallback completion) {
    onWorker([this, query, completion = std::move(completion)](SqliteEngine &engine) {
        QString error;
        auto counts = engine.count(query, &error);
        finishCounts(completion, std::move(counts), error);
    });
}

void SqliteDocumentStore::doListenCounts(quint64 listenerId, const CountQuery &query) {
    onWorker([listenerId, query](SqliteEngine &engine) { engine.listenCounts(listenerId, query); });
}

void SqliteDocumentStore::doStopListening(quint64 listenerId) {
    onWorker([listenerId](SqliteEngine &engine) { engine.stopListening(listenerId); });
}

void SqliteDocumentStore::doCommit(WriteBatch batch, const QString &actor,
                                   WriteCompletion completion) {
    onWorker([this, batch = std::move(batch), actor,
              completion = std::move(completion)](SqliteEngine &engine) mutable {
        finishWrite(completion, engine.commit(std::move(batch), actor));
    });
}

void SqliteDocumentStore::doCommitParts(std::shared_ptr<WriteBatchParts> parts,
                                        const QString &actor, WriteCompletion completion) {
    // The worker writes each part as it comes while the maker makes the next; other work for
    // the store waits behind the whole, as behind one large batch.
    onWorker([this, parts = std::move(parts), actor,
              completion = std::move(completion)](SqliteEngine &engine) {
        // The shared pointer keeps the parts alive while both the maker and the worker hold them.
        finishWrite(completion, engine.commitParts(*parts, actor));
    });
}

void SqliteDocumentStore::doRecordAccountEvent(const AuditRecord &record,
                                               WriteCompletion completion) {
    onWorker([this, record, completion = std::move(completion)](SqliteEngine &engine) {
        // Account events end through finishWrite like document writes, so callers see one kind of
        // completion.
        finishWrite(completion, engine.recordAccountEvent(record));
    });
}

void SqliteDocumentStore::doReadAudit(const AuditFilter &filter, AuditCallback completion) {
    onWorker([this, filter, completion = std::move(completion)](SqliteEngine &engine) {
        QString error;
        // Audit reads are queued behind every earlier write, so they include records those writes
        // made.
        auto records = engine.readAudit(filter, &error);
        finishAuditRead(completion, std::move(records), error);
    });
}

} // namespace vendara
