#include "PostgresWriter.h"

#include "PostgresIndexKey.h"
#include "PostgresSchema.h"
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

std::optional<StoreError> PostgresWriter::transact(const DocumentRef &ref, const Change &change) {
    std::optional<StoreError> error;
    for (int i = 0; i < Attempts; ++i) {
        if (!m_connection.isOpen()) {
            QString why;
            if (!m_connection.open(&why)) {
                return StoreError{QStringLiteral("cannot reach the store: ") + why};
            }
        }
        switch (attempt(ref, change, error)) {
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

PostgresWriter::Outcome PostgresWriter::attempt(const DocumentRef &ref, const Change &change,
                                                std::optional<StoreError> &error) {
    using namespace PostgresSql;
    // Before COMMIT is sent nothing can have been saved: a lost connection or a conflict
    // means run the transaction again.
    auto failed = [&](const PostgresResult &result) {
        if (m_connection.isBroken()) {
            error = StoreError{QStringLiteral("lost the connection to the store: ") +
                               m_connection.lastError()};
            m_connection.close();
            return Outcome::Retry;
        }
        error = StoreError{result.error()};
        m_connection.exec(Rollback);
        return retryable(result) ? Outcome::Retry : Outcome::Failed;
    };

    PostgresResult begin = m_connection.exec(Begin, {}, true);
    if (!begin.ok()) {
        return failed(begin);
    }
    PostgresResult current = m_connection.exec(LockOne, key(ref), true);
    if (!current.ok()) {
        return failed(current);
    }
    std::optional<Value::Map> fields;
    std::optional<Value::Map> before;
    if (current.rows() > 0) {
        // A document we cannot read is replaced rather than kept unreadable.
        before = ValueCodec::decodeMap(current.bytes(0, 0)).value_or(Value::Map{});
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
    if (!fields) {
        PostgresResult removed = m_connection.exec(DeleteDocument, key(ref), true);
        if (!removed.ok()) {
            return failed(removed);
        }
    } else {
        PostgresParams params = key(ref);
        params.bytes(ValueCodec::encodeMap(*fields));
        PostgresResult written =
            m_connection.exec(before ? UpdateDocument : InsertDocument, params, true);
        if (!written.ok()) {
            return failed(written);
        }
        PostgresResult keyFailure;
        if (!writeKeys(ref, before ? &*before : nullptr, *fields, keyFailure)) {
            return failed(keyFailure);
        }
    }
    PostgresResult commit = m_connection.exec(Commit, {}, true);
    if (!commit.ok()) {
        if (m_connection.isBroken()) {
            // The outcome is unknown; running it again could apply a transform twice.
            error = StoreError{QStringLiteral("lost the connection to the store while saving "
                                              "%1; the change may not have been saved")
                                   .arg(ref.path())};
            m_connection.close();
            return Outcome::Failed;
        }
        error = StoreError{commit.error()};
        return retryable(commit) ? Outcome::Retry : Outcome::Failed;
    }
    return Outcome::Done;
}

bool PostgresWriter::writeKeys(const DocumentRef &ref, const Value::Map *before,
                               const Value::Map &after, PostgresResult &failure) {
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
        failure = m_connection.exec(PostgresSql::DeleteKeys, params, true);
        if (!failure.ok()) {
            return false;
        }
    }
    if (!names.isEmpty()) {
        PostgresParams params = key(ref);
        params.bytesArray(names).bytesArray(keys);
        failure = m_connection.exec(PostgresSql::UpsertKeys, params, true);
        if (!failure.ok()) {
            return false;
        }
    }
    return true;
}

std::optional<StoreError> PostgresWriter::update(const DocumentRef &ref,
                                                 const FieldUpdates &updates,
                                                 const Value::Map *expected) {
    return transact(ref, [&](std::optional<Value::Map> &fields) -> std::optional<StoreError> {
        if (!fields) {
            return StoreError{QStringLiteral("No document to update: ") + ref.path(),
                              StoreError::Code::NotFound};
        }
        if (expected) {
            for (const auto &[name, value] : *expected) {
                auto it = fields->find(name);
                if (it == fields->end() || !(it->second == value)) {
                    return StoreError{QStringLiteral("%1 changed: %2 is no longer %3")
                                          .arg(ref.path(), name, value.debugText()),
                                      StoreError::Code::FailedPrecondition};
                }
            }
        }
        applyUpdates(*fields, updates);
        return std::nullopt;
    });
}

std::optional<StoreError> PostgresWriter::set(const DocumentRef &ref, const Value::Map &newFields,
                                              bool merge, bool mustNotExist) {
    return transact(ref, [&](std::optional<Value::Map> &fields) -> std::optional<StoreError> {
        if (fields && mustNotExist) {
            return StoreError{QStringLiteral("Document already exists: ") + ref.path(),
                              StoreError::Code::AlreadyExists};
        }
        if (merge && fields) {
            for (const auto &[name, value] : newFields) {
                fields->insert_or_assign(name, value);
            }
        } else {
            fields = newFields;
        }
        return std::nullopt;
    });
}

std::optional<StoreError> PostgresWriter::remove(const DocumentRef &ref) {
    return transact(ref, [](std::optional<Value::Map> &fields) {
        fields.reset();
        return std::optional<StoreError>();
    });
}

} // namespace vendara
