#pragma once

#include "PostgresConnection.h"
#include "model/Document.h"
#include "model/DocumentWrite.h"
#include "model/FieldUpdate.h"
#include "model/WriteBatch.h"

#include <QObject>

#include <functional>
#include <optional>

namespace vendara {

// The writing connection of one PostgresDocumentStore. Lives on the store's writer thread
// and blocks only there. Each write is one transaction that locks the document's row, so
// read-modify-write (transforms, merges) is atomic against every other client.
class PostgresWriter : public QObject {
    Q_OBJECT
public:
    explicit PostgresWriter(PostgresSettings settings);

    // With `expected`, only when each of those fields holds exactly that value.
    std::optional<StoreError> update(const DocumentRef &ref, const FieldUpdates &updates,
                                     const Value::Map *expected = nullptr);
    std::optional<StoreError> set(const DocumentRef &ref, const Value::Map &fields, bool merge,
                                  bool mustNotExist);
    std::optional<StoreError> remove(const DocumentRef &ref);

    // A write sent from a tablet's outbox, under its key: applied at most once however often
    // it is sent (an earlier send that was applied makes this one succeed without applying
    // it again). Fails with Unavailable when the store could not decide, so that the write
    // can be sent again.
    std::optional<StoreError> applyKeyed(const QString &key,
                                         const WriteBatch::Operation &operation);

private:
    // Turns the current fields (nullopt: no document) into the new ones (nullopt: delete).
    using Change = std::function<std::optional<StoreError>(std::optional<Value::Map> &)>;
    enum class Outcome { Done, Failed, Retry };

    // With a `key`, the write is claimed under it in the same transaction.
    std::optional<StoreError> transact(const DocumentRef &ref, WriteScope scope,
                                       const Change &change, const QString *key = nullptr);
    Outcome attempt(const DocumentRef &ref, WriteScope scope, const Change &change,
                    const QString *key, std::optional<StoreError> &error);
    // Opens the connection when it is not; with `checkSchema`, also checks the schema once.
    std::optional<StoreError> ensureOpen(bool checkSchema);
    // The statements that bring the document's sort keys up to date.
    static void keyStatements(const DocumentRef &ref, const Value::Map *before,
                              const Value::Map &after,
                              std::vector<PostgresConnection::Statement> &statements);

    PostgresConnection m_connection;
    bool m_schemaChecked = false;
};

} // namespace vendara
