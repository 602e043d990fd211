/*
 * Runs a SqliteEngine on a worker thread of its own and hands it every store operation as a queued
 * lambda. Queued calls run in the order they were made. Reads and writes report back through
 * finishRead and finishWrite, and live-query results come back through the sinks set in the
 * constructor, which queue them on this object. The constructor wires the sinks, moves the engine
 * to the thread, starts it and then starts watching. The destructor queues a quit behind pending
 * work and waits for the thread.
 */
#include "SqliteDocumentStore.h"

#include "SqliteEngine.h"

namespace vendara {

// When the engine cannot be opened, SqliteEngine::open has already set `error`. The released
// engine is deleted later through deleteLater once the thread finishes.
std::unique_ptr<SqliteDocumentStore> SqliteDocumentStore::open(const QString &path, QString *error,
                                                               StoreOpenMode mode,
                                                               int busyTimeoutMs) {
    auto engine = SqliteEngine::open(path, error, mode, busyTimeoutMs);
    if (!engine) {
        return nullptr;
    }
    return std::unique_ptr<SqliteDocumentStore>(new SqliteDocumentStore(path, engine.release()));
}

SqliteDocumentStore::SqliteDocumentStore(const QString &path, SqliteEngine *engine)
    : m_path(path)
    , m_engine(engine) {
    m_thread.setObjectName(QStringLiteral("sqlite store"));
    // Deliveries are queued to this object: once it is gone, pending ones are dropped.
    m_engine->setSinks({
        [this](quint64 id, QuerySnapshot snapshot) { queueDelivery(id, std::move(snapshot)); },
        [this](quint64 id, StoreError error) { queueDeliveryError(id, std::move(error)); },
    });
    // The move comes before start, so every later queued call on the engine runs on the worker
    // thread.
    m_engine->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    m_thread.start();
    // Queued like any other work, so the engine sets up its watching from its own thread, as
    // startWatching requires.
    onWorker([](SqliteEngine &engine) { engine.startWatching(WatchIntervalMs); });
}

SqliteDocumentStore::~SqliteDocumentStore() {
    // Queued after every write already asked for, so none is lost; then the connection
    // closes on its own thread.
    QThread *thread = &m_thread;
    QMetaObject::invokeMethod(
        m_engine, [thread] { thread->quit(); }, Qt::QueuedConnection);
    // Blocks until the thread has finished, so no queued lambda that captured `this` runs after
    // the store is gone.
    m_thread.wait();
}

// Copies the engine pointer into the lambda so the work does not go through `this`. A queued
// connection runs calls one at a time, in request order.
void SqliteDocumentStore::onWorker(std::function<void(SqliteEngine &)> work) {
    SqliteEngine *engine = m_engine;
    QMetaObject::invokeMethod(
        engine, [engine, work = std::move(work)] { work(*engine); }, Qt::QueuedConnection);
}

void SqliteDocumentStore::doGet(const Query &query, QueryCallback completion) {
    onWorker([this, query, completion = std::move(completion)](SqliteEngine &engine) {
        QString error;
        // Filled by the engine with the number of stored documents it left out because they could
        // not be read, and passed on with the result.
        std::size_t damaged = 0;
        auto documents = engine.read(query, &error, &damaged);
        finishRead(completion, std::move(documents), error, damaged);
    });
}

void SqliteDocumentStore::doListen(quint64 listenerId, const Query &query) {
    onWorker([listenerId, query](SqliteEngine &engine) { engine.listen(listenerId, query); });
}

void SqliteDocumentStore::doStopListening(quint64 listenerId) {
    onWorker([listenerId](SqliteEngine &engine) { engine.stopListening(listenerId); });
}

void SqliteDocumentStore::doUpdate(const DocumentRef &ref, const FieldUpdates &updates,
                                   WriteCompletion completion) {
    onWorker([this, ref, updates, completion = std::move(completion)](SqliteEngine &engine) {
        finishWrite(completion, engine.update(ref, updates));
    });
}

void SqliteDocumentStore::doSet(const DocumentRef &ref, const Value::Map &fields, SetMode mode,
                                bool mustNotExist, WriteCompletion completion) {
    onWorker([this, ref, fields, mode, mustNotExist,
              completion = std::move(completion)](SqliteEngine &engine) {
        // Only SetMode::Merge counts as a merge; any other mode replaces the document.
        finishWrite(completion, engine.set(ref, fields, mode == SetMode::Merge, mustNotExist));
    });
}

void SqliteDocumentStore::doUpdateIf(const DocumentRef &ref, const Value::Map &expected,
                                     const FieldUpdates &updates, WriteCompletion completion) {
    onWorker(
        [this, ref, expected, updates, completion = std::move(completion)](SqliteEngine &engine) {
            // `expected` is captured by value, so the pointer handed to update stays valid for the
            // whole call.
            finishWrite(completion, engine.update(ref, updates, &expected));
        });
}

void SqliteDocumentStore::doRemove(const DocumentRef &ref, WriteCompletion completion) {
    onWorker([this, ref, completion = std::move(completion)](SqliteEngine &engine) {
        finishWrite(completion, engine.remove(ref));
    });
}

} // namespace vendara
