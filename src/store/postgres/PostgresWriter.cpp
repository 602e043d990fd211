#include "store/postgres/PostgresWriter.h"

#include "model/ValueCodec.h"
#include "store/postgres/PostgresBinary.h"
#include "store/postgres/PostgresIndexKey.h"
#include "store/postgres/PostgresSchema.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace vendara {

namespace {

constexpr int Attempts = 4;
// Rows per statement: large enough that a big import is a few dozen round trips' worth of
// statements, small enough that no parameter grows unwieldy.
constexpr qsizetype RowsPerStatement = 20000;

// New documents from this many on are streamed by COPY rather than sent as arrays: one more
// round trip, no array the size of the batch on either side.
constexpr qsizetype CopiedFrom = 500;

// The names of the fields a write named, for the audit trail: a JSON array.
QByteArray fieldNames(const QStringList &fields) {
    return QJsonDocument(QJsonArray::fromStringList(fields)).toJson(QJsonDocument::Compact);
}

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
    // Which fields get keys, read under the registry's lock so that none can be added before
    // this transaction ends.
    opening.push_back({ShareRegistry, {}});
    opening.push_back({SelectIndexedFields,
                       std::move(PostgresParams().textArray(QStringList(
                           QSet<QString>(collections.begin(), collections.end()).values())))});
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
    IndexedFields indexed;
    const PostgresResult &fields = locked[locked.size() - 2];
    for (int row = 0; row < fields.rows(); ++row) {
        indexed[fields.text(row, 0)].insert(QString::fromUtf8(fields.bytes(row, 1)));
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
    // A large batch's new documents are streamed by COPY, the rest go as statements; COMMIT
    // follows in the same round trip when nothing is streamed.
    std::vector<const DocumentOutcome *> copied;
    std::vector<PostgresConnection::Statement> writes;
    writeStatements(outcomes, indexed, writes, copied);
    if (copied.empty()) {
        writes.push_back({Commit, {}});
    }
    std::vector<PostgresResult> written;
    if (!writes.empty()) {
        written = m_connection.pipeline(writes);
    }
    if (!m_connection.isBroken() && !copied.empty() &&
        std::all_of(written.begin(), written.end(), [](const auto &r) { return r.ok(); })) {
        // One COPY per RowsPerStatement documents, so that each stays well inside the
        // statement timeout.
        bool copiedAll = true;
        for (size_t start = 0; copiedAll && start < copied.size(); start += RowsPerStatement) {
            const std::span<const DocumentOutcome *const> part(
                copied.data() + start, std::min(copied.size() - start, size_t(RowsPerStatement)));
            PostgresResult result = m_connection.copyIn(CopyDocuments, copyRows(part));
            if (m_connection.isBroken()) {
                // COMMIT was not sent, so nothing was saved: run it again on a new connection.
                error = lostConnection(m_connection.lastError());
                m_connection.close();
                return Outcome::Retry;
            }
            copiedAll = result.ok();
            written.push_back(std::move(result));
        }
        if (copiedAll) {
            written.push_back(m_connection.exec(Commit));
        }
    }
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
            if (m_connection.inTransaction()) {
                m_connection.exec(Rollback); // COMMIT was skipped or not reached
            }
            return retryable(written[i]) ? Outcome::Retry : Outcome::Failed;
        }
    }
    return Outcome::Done;
}

void PostgresWriter::writeStatements(const std::vector<DocumentOutcome> &outcomes,
                                     const IndexedFields &indexed,
                                     std::vector<PostgresConnection::Statement> &statements,
                                     std::vector<const DocumentOutcome *> &copied) {
    using namespace PostgresSql;
    Rows deleted{DeleteDocuments, {}, {}, {}, {}, 2};
    Rows updated{UpdateDocuments, {}, {}, {}, {}, 4};
    Rows inserted{InsertDocuments, {}, {}, {}, {}, 4};
    Rows droppedKeys{DeleteFieldKeys, {}, {}, {}, {}, 3};
    Rows keys{UpsertFieldKeys, {}, {}, {}, {}, 4};
    const bool copy = std::count_if(outcomes.begin(), outcomes.end(), [](const auto &o) {
                          return o.kind() == DocumentOutcome::Kind::Create;
                      }) >= CopiedFrom;
    static const QSet<QString> none;
    for (const DocumentOutcome &outcome : outcomes) {
        if (!outcome.after) {
            deleted.add(outcome.ref); // its keys go with it
            continue;
        }
        const Value::Map &after = *outcome.after;
        if (outcome.before) {
            updated.add(outcome.ref, ValueCodec::encodeMap(after), fieldNames(outcome.fields));
        } else if (copy) {
            copied.push_back(&outcome);
        } else {
            inserted.add(outcome.ref, ValueCodec::encodeMap(after), fieldNames(outcome.fields));
        }
        // Only the indexed fields whose sort key changed are touched.
        auto found = indexed.constFind(outcome.ref.collection);
        const QSet<QString> &fields = found == indexed.constEnd() ? none : *found;
        if (fields.isEmpty()) {
            continue;
        }
        const Value::Map *before = outcome.before ? &*outcome.before : nullptr;
        if (before) {
            for (const auto &[name, value] : *before) {
                if (!after.contains(name) && fields.contains(name)) {
                    droppedKeys.add(outcome.ref, name.toUtf8());
                }
            }
        }
        for (const auto &[name, value] : after) {
            if (!fields.contains(name)) {
                continue;
            }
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

std::function<bool(QByteArray &)>
PostgresWriter::copyRows(std::span<const DocumentOutcome *const> documents) {
    // COPY's binary form: a header, then per row its column count and each column as its
    // length and bytes, then -1. Sent a piece at a time, encoded as it goes.
    return [documents, next = size_t(0), ended = false](QByteArray &piece) mutable {
        using namespace PostgresBinary;
        if (next == 0 && !ended) {
            piece.append("PGCOPY\n\377\r\n\0", 11);
            appendInt32(piece, 0); // flags
            appendInt32(piece, 0); // no header extension
        }
        constexpr qsizetype PieceBytes = 1 << 20;
        while (next < documents.size() && piece.size() < PieceBytes) {
            const DocumentOutcome &document = *documents[next++];
            appendInt16(piece, 5);
            for (const QString &text : {document.ref.collection, document.ref.id}) {
                const QByteArray utf8 = text.toUtf8();
                appendInt32(piece, qint32(utf8.size()));
                piece += utf8;
            }
            const QByteArray data = document.encoded.isNull()
                                        ? ValueCodec::encodeMap(*document.after)
                                        : document.encoded;
            appendInt32(piece, qint32(data.size()));
            piece += data;
            appendInt32(piece, 8);
            appendInt64(piece, 1); // version
            const qsizetype lengthAt = piece.size();
            appendInt32(piece, 0);
            appendTextArray(piece, document.fields);
            qToBigEndian(qint32(piece.size() - lengthAt - 4), piece.data() + lengthAt);
        }
        if (next < documents.size()) {
            return true;
        }
        appendInt16(piece, -1);
        ended = true;
        return false;
    };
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
