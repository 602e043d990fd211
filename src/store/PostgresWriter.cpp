#include "PostgresWriter.h"
#include "model/DocumentWrite.h"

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

} // namespace

PostgresWriter::PostgresWriter(PostgresSettings settings)
    : m_connection(std::move(settings)) {}

std::optional<StoreError> PostgresWriter::transact(const DocumentRef &ref, WriteScope scope,
                                                   const Change &change) {
    std::optional<StoreError> error;
    for (int i = 0; i < Attempts; ++i) {
        if (!m_connection.isOpen()) {
            QString why;
            if (!m_connection.open(&why)) {
                return StoreError{QStringLiteral("cannot reach the store: ") + why};
            }
        }
        switch (attempt(ref, scope, change, error)) {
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
                                                const Change &change,
                                                std::optional<StoreError> &error) {
    using namespace PostgresSql;
    // Two round trips: BEGIN with the row lock, then the writes with COMMIT.
    std::vector<PostgresResult> locked = m_connection.pipeline({{Begin, {}}, {LockOne, key(ref)}});
    if (m_connection.isBroken()) {
        // COMMIT was not sent, so nothing was saved: run it again on a new connection.
        error = StoreError{QStringLiteral("lost the connection to the store: ") +
                           m_connection.lastError()};
        m_connection.close();
        return Outcome::Retry;
    }
    for (const PostgresResult &result : locked) {
        if (!result.ok()) {
            error = StoreError{result.error()};
            m_connection.exec(Rollback);
            return retryable(result) ? Outcome::Retry : Outcome::Failed;
        }
    }
    const PostgresResult &current = locked[1];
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
        // COMMIT went out: the outcome is unknown, and running it again could apply a
        // transform twice.
        error = StoreError{QStringLiteral("lost the connection to the store while saving %1; "
                                          "the change may not have been saved")
                               .arg(ref.path())};
        m_connection.close();
        return Outcome::Failed;
    }
    for (size_t i = 0; i < written.size(); ++i) {
        if (!written[i].ok()) {
            error = StoreError{written[i].error()};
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

std::optional<StoreError> PostgresWriter::remove(const DocumentRef &ref) {
    return transact(ref, WriteScope::ReplacesWhole, [](std::optional<Value::Map> &fields) {
        fields.reset();
        return std::optional<StoreError>();
    });
}

} // namespace vendara
