#include "PostgresWriter.h"

#include "PostgresIndexKey.h"
#include "PostgresSchema.h"
#include "model/DocumentWrite.h"
#include "model/ValueCodec.h"

#include <QThread>

namespace vendara {

namespace {

constexpr int Attempts = 4;

PostgresParams key(const DocumentRef &ref) {
    return std::move(PostgresParams().text(ref.collection).text(ref.id));
}

// Failures after which the whole transaction can run again: nothing of it was committed.
bool retryable(const PostgresResult &result) {
    const QByteArray state = result.sqlState();
    return state == "23505"     // unique violation: another client created the document first
           || state == "40001"  // serialization failure
           || state == "40P01"; // deadlock detected
}

// The server could not take the statement now (shutting down, starting, connection gone).
bool unavailable(const PostgresResult &result) {
    const QByteArray state = result.sqlState();
    return state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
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

std::optional<StoreError> PostgresWriter::transact(const DocumentRef &ref, WriteScope scope,
                                                   const Change &change, const QString *key) {
    std::optional<StoreError> error;
    for (int i = 0; i < Attempts; ++i) {
        if (auto closed = ensureOpen(key != nullptr)) {
            return closed;
        }
        switch (attempt(ref, scope, change, key, error)) {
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

PostgresWriter::Outcome PostgresWriter::attempt(const DocumentRef &ref, WriteScope scope,
                                                const Change &change, const QString *writeKey,
                                                std::optional<StoreError> &error) {
    using namespace PostgresSql;
    // Two round trips: BEGIN with the row lock (and the write's key), then the writes with
    // COMMIT.
    std::vector<PostgresConnection::Statement> opening{{Begin, {}}};
    if (writeKey) {
        opening.push_back({ClaimWriteKey, std::move(PostgresParams().text(*writeKey))});
    }
    opening.push_back({LockOne, key(ref)});
    std::vector<PostgresResult> locked = m_connection.pipeline(opening);
    if (m_connection.isBroken()) {
        // COMMIT was not sent, so nothing was saved: run it again on a new connection.
        error = lostConnection(m_connection.lastError());
        m_connection.close();
        return Outcome::Retry;
    }
    for (const PostgresResult &result : locked) {
        if (!result.ok()) {
            error = StoreError{result.error(), unavailable(result) ? StoreError::Code::Unavailable
                                                                   : StoreError::Code::Other};
            m_connection.exec(Rollback);
            return retryable(result) ? Outcome::Retry : Outcome::Failed;
        }
    }
    if (writeKey && locked[1].affected() == 0) {
        // Sent before, and that send was applied: the answer had been lost.
        m_connection.exec(Rollback);
        return Outcome::Done;
    }
    const PostgresResult &current = locked.back();
    std::optional<Value::Map> fields;
    std::optional<Value::Map> before;
    if (current.rows() > 0) {
        before = ValueCodec::decodeMap(current.bytes(0, 0));
        if (!before) {
            if (scope == WriteScope::KeepsFields) {
                m_connection.exec(Rollback);
                error = damagedDocumentError(ref);
                return Outcome::Failed;
            }
            before = Value::Map{};
        }
        fields = before;
    }
    if (auto refused = change(fields)) {
        m_connection.exec(Rollback);
        error = refused;
        return Outcome::Failed;
    }
    if (!before && !fields) {
        m_connection.exec(Rollback);
        return Outcome::Done; // nothing to delete
    }
    std::vector<PostgresConnection::Statement> writes;
    if (!fields) {
        writes.push_back({DeleteDocument, key(ref)});
    } else {
        PostgresParams params = key(ref);
        params.bytes(ValueCodec::encodeMap(*fields));
        writes.push_back({before ? UpdateDocument : InsertDocument, std::move(params)});
        keyStatements(ref, before ? &*before : nullptr, *fields, writes);
    }
    writes.push_back({Commit, {}});
    std::vector<PostgresResult> written = m_connection.pipeline(writes);
    if (m_connection.isBroken()) {
        const QString why = m_connection.lastError();
        m_connection.close();
        if (writeKey) {
            // Its key makes sending it again safe: the store tells whether it was applied.
            error = lostConnection(why);
            return Outcome::Failed;
        }
        // COMMIT went out: the outcome is unknown, and running it again could apply a
        // transform twice.
        error = StoreError{QStringLiteral("lost the connection to the store while saving %1; "
                                          "the change may not have been saved")
                               .arg(ref.path())};
        return Outcome::Failed;
    }
    for (size_t i = 0; i < written.size(); ++i) {
        if (!written[i].ok()) {
            error = StoreError{written[i].error(), unavailable(written[i])
                                                       ? StoreError::Code::Unavailable
                                                       : StoreError::Code::Other};
            if (i + 1 < written.size()) {
                m_connection.exec(Rollback); // COMMIT was skipped; the transaction is open
            }
            return retryable(written[i]) ? Outcome::Retry : Outcome::Failed;
        }
    }
    return Outcome::Done;
}

void PostgresWriter::keyStatements(const DocumentRef &ref, const Value::Map *before,
                                   const Value::Map &after,
                                   std::vector<PostgresConnection::Statement> &statements) {
    // Only the fields whose sort key changed are touched.
    QList<QByteArray> removed, names, keys;
    if (before) {
        for (const auto &[name, value] : *before) {
            if (!after.contains(name)) {
                removed << name.toUtf8();
            }
        }
    }
    for (const auto &[name, value] : after) {
        const QByteArray newKey = PostgresIndexKey::of(value);
        if (before) {
            auto old = before->find(name);
            if (old != before->end() && PostgresIndexKey::of(old->second) == newKey) {
                continue;
            }
        }
        names << name.toUtf8();
        keys << newKey;
    }
    if (!removed.isEmpty()) {
        PostgresParams params = key(ref);
        params.bytesArray(removed);
        statements.push_back({PostgresSql::DeleteKeys, std::move(params)});
    }
    if (!names.isEmpty()) {
        PostgresParams params = key(ref);
        params.bytesArray(names).bytesArray(keys);
        statements.push_back({PostgresSql::UpsertKeys, std::move(params)});
    }
}

std::optional<StoreError> PostgresWriter::update(const DocumentRef &ref,
                                                 const FieldUpdates &updates,
                                                 const Value::Map *expected) {
    return transact(ref, WriteScope::KeepsFields, [&](std::optional<Value::Map> &fields) {
        return applyUpdateWrite(ref, fields, updates, expected);
    });
}

std::optional<StoreError> PostgresWriter::set(const DocumentRef &ref, const Value::Map &newFields,
                                              bool merge, bool mustNotExist) {
    const WriteScope scope = merge ? WriteScope::KeepsFields : WriteScope::ReplacesWhole;
    return transact(ref, scope, [&](std::optional<Value::Map> &fields) {
        return applySetWrite(ref, fields, newFields, merge, mustNotExist);
    });
}

std::optional<StoreError> PostgresWriter::applyKeyed(const QString &key,
                                                     const WriteBatch::Operation &operation) {
    using Kind = WriteBatch::Operation::Kind;
    const DocumentRef &ref = operation.ref;
    const bool keeps = operation.kind == Kind::Merge || operation.kind == Kind::Update ||
                       operation.kind == Kind::UpdateIf;
    return transact(
        ref, keeps ? WriteScope::KeepsFields : WriteScope::ReplacesWhole,
        [&](std::optional<Value::Map> &fields) -> std::optional<StoreError> {
            switch (operation.kind) {
            case Kind::Set:
            case Kind::Merge:
                return applySetWrite(ref, fields, operation.fields, operation.kind == Kind::Merge,
                                     false);
            case Kind::Create:
                return applySetWrite(ref, fields, operation.fields, false, true);
            case Kind::Update:
                return applyUpdateWrite(ref, fields, operation.updates, nullptr);
            case Kind::UpdateIf:
                return applyUpdateWrite(ref, fields, operation.updates, &operation.expected);
            case Kind::Delete:
                fields.reset();
                return std::nullopt;
            }
            return std::nullopt;
        },
        &key);
}

std::optional<StoreError> PostgresWriter::remove(const DocumentRef &ref) {
    return transact(ref, WriteScope::ReplacesWhole, [](std::optional<Value::Map> &fields) {
        fields.reset();
        return std::optional<StoreError>();
    });
}

} // namespace vendara
