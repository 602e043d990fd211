#pragma once

#include "PostgresConnection.h"
#include "StoreFactory.h"
#include "model/DocumentStore.h"

#include <QThread>

#include <memory>

namespace vendara {

class PostgresReader;
class PostgresWriter;

// The store shared by a clinic's tablets: a PostgreSQL database. Reads and live queries run
// on a reader thread whose connection LISTENs for the change trigger; writes run on a
// writer thread with a connection of their own. Neither ever blocks the main thread, where
// every result and listener call arrives.
class PostgresDocumentStore : public DocumentStore {
    Q_OBJECT
public:
    // Connects, then creates or migrates the schema (Initialize) or checks it (Use).
    // nullptr and a one-line `error` when that fails.
    static std::unique_ptr<PostgresDocumentStore> open(const PostgresSettings &settings,
                                                       StoreOpenMode mode, QString *error);
    ~PostgresDocumentStore() override;

    QString backendName() const override { return QStringLiteral("postgres"); }

protected:
    void doGet(const Query &query, QueryCallback completion) override;
    void doListen(quint64 listenerId, const Query &query) override;
    void doStopListening(quint64 listenerId) override;
    void doCommit(WriteBatch batch, const QString &actor, WriteCompletion completion) override;
    void doRecordAccountEvent(const AuditRecord &record, WriteCompletion completion) override;
    void doReadAudit(const AuditFilter &filter, AuditCallback completion) override;

private:
    explicit PostgresDocumentStore(const PostgresSettings &settings);
    void onReader(std::function<void(PostgresReader &)> work);
    void onWriter(std::function<void(PostgresWriter &)> work);

    QThread m_readerThread;
    QThread m_writerThread;
    PostgresReader *m_reader; // owned; lives on m_readerThread
    PostgresWriter *m_writer; // owned; lives on m_writerThread
};

} // namespace vendara
