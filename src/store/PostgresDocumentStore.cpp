/*
 * Serves documents from PostgreSQL through two worker objects on their own threads: a reader for
 * queries, listens and audit reads, and a writer for commits and account events. open checks the
 * URL and connects once to prepare the schema, creating it in Initialize mode, then drops that
 * connection. Each request is posted as a queued lambda to one worker's thread, so each side runs
 * its work one item at a time, in the order asked. Reader notifications return through sinks that
 * call queueDelivery and queueDeliveryError, and one-off reads finish through finishRead.
 */
#include "PostgresDocumentStore.h"

#include "PostgresReader.h"
#include "PostgresSchema.h"
#include "PostgresWriter.h"

namespace vendara {

std::unique_ptr<PostgresDocumentStore>
PostgresDocumentStore::open(const PostgresSettings &settings, StoreOpenMode mode, QString *error) {
    // checkUrl returns a refusal text for an unusable URL; no connection is tried then.
    if (auto refused = PostgresConnection::checkUrl(settings.url)) {
        if (error) {
            *error = *refused;
        }
        return nullptr;
    }
    // Checked once here, so that a missing or newer schema is one clear error at start-up.
    PostgresConnection connection(settings);
    QString why;
    // The connection's own reason is prefixed so that the message names the store.
    if (!connection.open(&why)) {
        if (error) {
            *error = QStringLiteral("cannot connect to the PostgreSQL store: ") + why;
        }
        return nullptr;
    }
    // prepare writes its own message into `error` on failure.
    if (!PostgresSchema::prepare(connection, mode == StoreOpenMode::Initialize, error)) {
        return nullptr;
    }
    // This connection was only for the schema check; the reader and writer are built from the
    // settings instead.
    connection.close();
    return std::unique_ptr<PostgresDocumentStore>(new PostgresDocumentStore(settings));
}

// The workers are created without a parent, as moveToThread requires.
PostgresDocumentStore::PostgresDocumentStore(const PostgresSettings &settings)
    : m_reader(new PostgresReader(settings))
    , m_writer(new PostgresWriter(settings)) {
    m_readerThread.setObjectName(QStringLiteral("postgres reader"));
    m_writerThread.setObjectName(QStringLiteral("postgres writer"));
    // Deliveries are queued to this object: once it is gone, pending ones are dropped.
    m_reader->setSinks({
        [this](quint64 id, QuerySnapshot snapshot) { queueDelivery(id, std::move(snapshot)); },
        [this](quint64 id, StoreError error) { queueDeliveryError(id, std::move(error)); },
    });
    m_reader->moveToThread(&m_readerThread);
    m_writer->moveToThread(&m_writerThread);
    // Each worker is deleted once its thread has finished.
    QObject::connect(&m_readerThread, &QThread::finished, m_reader, &QObject::deleteLater);
    QObject::connect(&m_writerThread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_readerThread.start();
    m_writerThread.start();
    // Queued, so start runs on the reader thread as that thread's first piece of work.
    onReader([](PostgresReader &reader) { reader.start(); });
}

PostgresDocumentStore::~PostgresDocumentStore() {
    // Writes already queued are finished first: the quit is queued behind them.
    onWriter([](PostgresWriter &) { QThread::currentThread()->quit(); });
    // The reader is stopped directly, without waiting for its queue. The writer is waited for
    // first, then the reader.
    m_readerThread.quit();
    m_writerThread.wait();
    m_readerThread.wait();
}

// Posting to the worker object runs `work` on that worker's thread, after anything posted before
// it.
void PostgresDocumentStore::onReader(std::function<void(PostgresReader &)> work) {
    PostgresReader *reader = m_reader;
    QMetaObject::invokeMethod(
        reader, [reader, work = std::move(work)] { work(*reader); }, Qt::QueuedConnection);
}

void PostgresDocumentStore::onWriter(std::function<void(PostgresWriter &)> work) {
    PostgresWriter *writer = m_writer;
    QMetaObject::invokeMethod(
        writer, [writer, work = std::move(work)] { work(*writer); }, Qt::QueuedConnection);
}

void PostgresDocumentStore::doGet(const Query &query, QueryCallback completion) {
    // The read runs on the reader thread, and finishRead is called there with the count of damaged
    // documents.
    onReader([this, query, completion = std::move(completion)](PostgresReader &reader) {
        QString error;
        std::size_t damaged = 0;
        auto documents = reader.read(query, &error, &damaged);
        finishRead(completion, std::move(documents), error, damaged);
    });
}

void PostgresDocumentStore::doListen(quint64 listenerId, const Query &query) {
    // Listen and stop travel the same queue, so a stop always follows the listen it ends.
    onReader([listenerId, query](PostgresReader &reader) { reader.listen(listenerId, query); });
}

void PostgresDocumentStore::doStopListening(quint64 listenerId) {
    onReader([listenerId](PostgresReader &reader) { reader.stopListening(listenerId); });
}

void PostgresDocumentStore::doCommit(WriteBatch batch, const QString &actor,
                                     WriteCompletion completion) {
    // The batch is moved into the lambda and committed on the writer thread, behind earlier
    // writes.
    onWriter([this, batch = std::move(batch), actor, completion = std::move(completion)](
                 PostgresWriter &writer) { finishWrite(completion, writer.commit(batch, actor)); });
}

void PostgresDocumentStore::doRecordAccountEvent(const AuditRecord &record,
                                                 WriteCompletion completion) {
    onWriter([this, record, completion = std::move(completion)](PostgresWriter &writer) {
        finishWrite(completion, writer.recordAccountEvent(record));
    });
}

// Audit reads share the reader's queue with gets and listens.
void PostgresDocumentStore::doReadAudit(const AuditFilter &filter, AuditCallback completion) {
    onReader([this, filter, completion = std::move(completion)](PostgresReader &reader) {
        QString error;
        auto records = reader.readAudit(filter, &error);
        finishAuditRead(completion, std::move(records), error);
    });
}

} // namespace vendara
