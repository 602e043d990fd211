#include "PostgresWriter.h"

#include "PostgresIndexKey.h"
#include "PostgresSchema.h"
#include "model/ValueCodec.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace vendara {

namespace {

constexpr int Attempts = 4;
// Rows per statement: large enough that a big import is a few dozen round trips' worth of
// statements, small enough that no parameter grows unwieldy.
constexpr qsizetype RowsPerStatement = 20000;

// Failures after which the whole transaction can run again: nothing of it was committed.
bool retryable(const PostgresResult &result) {
    const QByteArray state = result.sqlState();
    return state == "23505"     // unique violation: another client created the document first
           || state == "40001"  // serialization failure
           || state == "40P01"; // deadlock detected
}

// Columns of one multi-row statement, sent as arrays and split into statements of
// RowsPerStatement rows.
struct Rows {
    const char *sql;
    QStringList collections, ids;
    QList<QByteArray> third, fourth;
    int columns;

    void add(const DocumentRef &ref, QByteArray a = {}, QByteArray b = {}) {
        collections << ref.collection;
        ids << ref.id;
        if (columns > 2) {
            third << std::move(a);
        }
        if (columns > 3) {
            fourth << std::move(b);
        }
    }
    void flush(std::vector<PostgresConnection::Statement> &statements) const {
        for (qsizetype start = 0; start < collections.size(); start += RowsPerStatement) {
            PostgresParams params;
            params.textArray(collections.mid(start, RowsPerStatement))
                .textArray(ids.mid(start, RowsPerStatement));
            if (columns > 2) {
                params.bytesArray(third.mid(start, RowsPerStatement));
            }
            if (columns > 3) {
                params.bytesArray(fourth.mid(start, RowsPerStatement));
            }
            statements.push_back({sql, std::move(params)});
        }
    }
};

// The server could not take the statement now (shutting down, starting, connection gone).
bool unavailable(const PostgresResult &result) {
    const QByteArray state = result.sqlState();
    return state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

// A busy store (lock or statement timeout) decided nothing either: the write may go again.
StoreError failure(const PostgresResult &result) {
    return StoreError{result.error(), unavailable(result) || result.busy()
                                          ? StoreError::Code::Unavailable
                                          : StoreError::Code::Other};
}

StoreError lostConnection(const QString &why) {
    return StoreError{QStringLiteral("lost the connection to the store: ") + why,
                      StoreError::Code::Unavailable};
}

} // namespace

PostgresWriter::PostgresWriter(PostgresSettings settings)
    : m_connection(std::move(settings)) {}

std::optional<StoreError> PostgresWriter::ensureOpen(bool checkSchema) {
    if (!m_connection.isOpen()) {
        m_schemaChecked = false;
        QString why;
        if (!m_connection.open(&why)) {
            return StoreError{QStringLiteral("cannot reach the store: ") + why,
                              StoreError::Code::Unavailable};
        }
    }
    if (checkSchema && !m_schemaChecked) {
        // A tablet that started without the store has not seen its schema yet.
        QString why;
        if (!PostgresSchema::prepare(m_connection, false, &why)) {
            const bool lost = m_connection.isBroken();
            m_connection.close();
            return StoreError{why, lost ? StoreError::Code::Unavailable : StoreError::Code::Other};
        }
        m_connection.exec(PostgresSql::ForgetOldWriteKeys);
        m_schemaChecked = true;
    }
    return std::nullopt;
}

std::optional<StoreError> PostgresWriter::commit(const WriteBatch &batch, const QString &actor,
                                                 const QString *key) {
    std::optional<StoreError> error;
    for (int i = 0; i < Attempts; ++i) {
        if (auto closed = ensureOpen(key != nullptr)) {
            return closed;
        }
        switch (attempt(batch, actor, key, error)) {
        case Outcome::Done:
            return std::nullopt;
        case Outcome::Failed:
            return error;
        case Outcome::Retry:
            break;
        }
    }
    return error;
}

PostgresWriter::Outcome PostgresWriter::attempt(const WriteBatch &batch, const QString &actor,
                                                const QString *key,
                                                std::optional<StoreError> &error) {
    using namespace PostgresSql;
    // Two round trips: BEGIN with the row locks, then the writes with COMMIT.
    QStringList collections, ids;
    {
        QSet<QString> seen;
        for (const WriteBatch::Operation &operation : batch.operations()) {
            if (!seen.contains(operation.ref.path())) {
                seen.insert(operation.ref.path());
                collections << operation.ref.collection;
                ids << operation.ref.id;
            }
        }
    }
    // With a key, the batch claims it in its own transaction: the key is there exactly when
    // the batch was applied.
    std::vector<PostgresConnection::Statement> opening{
        {Begin, {}}, {SetActor, std::move(PostgresParams().text(actor))}};
    if (key) {
        opening.push_back({ClaimWriteKey, std::move(PostgresParams().text(*key))});
    }
    opening.push_back(
        {LockKeys, std::move(PostgresParams().textArray(collections).textArray(ids))});
    std::vector<PostgresResult> locked = m_connection.pipeline(opening);
    if (m_connection.isBroken()) {
        // COMMIT was not sent, so nothing was saved: run it again on a new connection.
        error = lostConnection(m_connection.lastError());
        m_connection.close();
        return Outcome::Retry;
    }
    for (const PostgresResult &result : locked) {
        if (!result.ok()) {
            error = failure(result);
            m_connection.exec(Rollback);
            return retryable(result) ? Outcome::Retry : Outcome::Failed;
        }
    }
    if (key && locked[2].affected() == 0) {
        // Sent before, and that send was applied: its answer had been lost.
        m_connection.exec(Rollback);
        return Outcome::Done;
    }
    QHash<QString, QByteArray> stored; // path -> data
    const PostgresResult &rows = locked.back();
    stored.reserve(rows.rows());
    for (int row = 0; row < rows.rows(); ++row) {
        stored.insert(rows.text(row, 0) + QLatin1Char('/') + rows.text(row, 1), rows.bytes(row, 2));
    }
    std::vector<DocumentOutcome> outcomes;
    auto refused = planBatch(
        batch,
        [&stored](const DocumentRef &ref) {
            StoredDocument document;
            auto it = stored.constFind(ref.path());
            if (it != stored.constEnd()) {
                document.fields = ValueCodec::decodeMap(*it);
                if (!document.fields) {
                    document.damaged = true;
                    document.fields = Value::Map{};
                }
            }
            return document;
        },
        outcomes);
    if (refused) {
        m_connection.exec(Rollback);
        error = refused;
        return Outcome::Failed;
    }
    if (outcomes.empty()) {
        m_connection.exec(Rollback);
        return Outcome::Done; // nothing to delete
    }
    std::vector<PostgresConnection::Statement> writes;
    writeStatements(outcomes, writes);
    writes.push_back({Commit, {}});
    std::vector<PostgresResult> written = m_connection.pipeline(writes);
    if (m_connection.isBroken()) {
        const QString why = m_connection.lastError();
        m_connection.close();
        if (key) {
            // Its key makes sending it again safe: the store tells whether it was applied.
            error = lostConnection(why);
            return Outcome::Failed;
        }
        // COMMIT went out: the outcome is unknown, and running it again could apply a
        // transform twice.
        error = StoreError{QStringLiteral("lost the connection to the store while saving %1; "
                                          "the change may not have been saved")
                               .arg(outcomes.front().ref.path())};
        return Outcome::Failed;
    }
    for (size_t i = 0; i < written.size(); ++i) {
        if (!written[i].ok()) {
            error = failure(written[i]);
            if (i + 1 < written.size()) {
                m_connection.exec(Rollback); // COMMIT was skipped; the transaction is open
            }
            return retryable(written[i]) ? Outcome::Retry : Outcome::Failed;
        }
    }
    return Outcome::Done;
}

void PostgresWriter::writeStatements(const std::vector<DocumentOutcome> &outcomes,
                                     std::vector<PostgresConnection::Statement> &statements) {
    using namespace PostgresSql;
    Rows deleted{DeleteDocuments, {}, {}, {}, {}, 2};
    Rows updated{UpdateDocuments, {}, {}, {}, {}, 4};
    Rows inserted{InsertDocuments, {}, {}, {}, {}, 4};
    Rows droppedKeys{DeleteFieldKeys, {}, {}, {}, {}, 3};
    Rows keys{UpsertFieldKeys, {}, {}, {}, {}, 4};
    for (const DocumentOutcome &outcome : outcomes) {
        if (!outcome.after) {
            deleted.add(outcome.ref); // its keys go with it
            continue;
        }
        const Value::Map &after = *outcome.after;
        (outcome.before ? updated : inserted)
            .add(outcome.ref, ValueCodec::encodeMap(after),
                 QJsonDocument(QJsonArray::fromStringList(outcome.fields))
                     .toJson(QJsonDocument::Compact));
        // Only the fields whose sort key changed are touched.
        const Value::Map *before = outcome.before ? &*outcome.before : nullptr;
        if (before) {
            for (const auto &[name, value] : *before) {
                if (!after.contains(name)) {
                    droppedKeys.add(outcome.ref, name.toUtf8());
                }
            }
        }
        for (const auto &[name, value] : after) {
            QByteArray key = PostgresIndexKey::of(value);
            if (before) {
                auto old = before->find(name);
                if (old != before->end() && PostgresIndexKey::of(old->second) == key) {
                    continue;
                }
            }
            keys.add(outcome.ref, name.toUtf8(), std::move(key));
        }
    }
    for (const Rows *rows : {&deleted, &updated, &inserted, &droppedKeys, &keys}) {
        rows->flush(statements);
    }
}

std::optional<StoreError> PostgresWriter::recordAccountEvent(const AuditRecord &record) {
    if (!m_connection.isOpen()) {
        QString why;
        if (!m_connection.open(&why)) {
            return StoreError{QStringLiteral("cannot reach the store: ") + why};
        }
    }
    PostgresResult result =
        m_connection.exec(PostgresSql::InsertAccountEvent,
                          PostgresParams().text(record.actor).text(record.action), true);
    if (!result.ok()) {
        if (m_connection.isBroken()) {
            m_connection.close();
        }
        return StoreError{result.error()};
    }
    return std::nullopt;
}

} // namespace vendara
