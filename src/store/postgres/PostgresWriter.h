#pragma once

#include "model/AuditRecord.h"
#include "model/Document.h"
#include "model/DocumentWrite.h"
#include "model/WriteBatch.h"
#include "store/postgres/PostgresConnection.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <span>

namespace vendara {

// The writing connection of one PostgresDocumentStore. Lives on the store's writer thread
// and blocks only there. A batch is one transaction that locks the rows of the documents it
// touches before it reads them, so read-modify-write (transforms, merges, conditions) is
// atomic against every other client.
class PostgresWriter : public QObject {
    Q_OBJECT
public:
    explicit PostgresWriter(PostgresSettings settings);

    // All or none; `actor` is who the audit trail names. With a `key` (a batch sent from a
    // tablet's outbox), the batch is applied at most once however often it is sent: a send
    // that finds its key already claimed succeeds without applying it again. Fails with
    // Unavailable when the store could not decide, so that the batch can be sent again.
    std::optional<StoreError> commit(const WriteBatch &batch, const QString &actor,
                                     const QString *key = nullptr);
    // A sign-in, failed sign-in or log-off; the server stamps the time.
    std::optional<StoreError> recordAccountEvent(const AuditRecord &record);

private:
    enum class Outcome { Done, Failed, Retry };

    Outcome attempt(const WriteBatch &batch, const QString &actor, const QString *key,
                    std::optional<StoreError> &error);
    // Opens the connection when it is not; with `checkSchema`, also checks the schema once.
    std::optional<StoreError> ensureOpen(bool checkSchema);
    // Per collection, the fields that have index keys.
    using IndexedFields = QHash<QString, QSet<QString>>;
    // The statements that write the outcomes, many documents per statement; the new documents
    // of a large batch are left in `copied`, for COPY.
    static void writeStatements(const std::vector<DocumentOutcome> &outcomes,
                                const IndexedFields &indexed,
                                std::vector<PostgresConnection::Statement> &statements,
                                std::vector<const DocumentOutcome *> &copied);
    // COPY data for these new documents, a piece per call (see PostgresConnection::copyIn).
    static std::function<bool(QByteArray &)>
    copyRows(std::span<const DocumentOutcome *const> documents);

    PostgresConnection m_connection;
    bool m_schemaChecked = false;
};

} // namespace vendara
