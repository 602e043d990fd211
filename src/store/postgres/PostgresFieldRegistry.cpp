/*
 * Keeps, per collection and field, whether the field index already holds keys for it, and
 * registers a field when it does not. ensure answers from two client-side sets first, then from
 * the server. Only when the server has no registration does add open a transaction, take the
 * registry lock with a short timeout, insert the registration and write one key per stored
 * document that has the field, committing at the end. ensure rolls back whatever add left open,
 * and forget empties both sets so the next ensure asks the server again.
 */
#include "store/postgres/PostgresFieldRegistry.h"

#include "model/ValueCodec.h"
#include "platform/base/Console.h"
#include "store/postgres/PostgresIndexKey.h"
#include "store/postgres/PostgresSchema.h"

namespace vendara {

namespace {

// Keys per statement while filling in a field.
constexpr qsizetype KeysPerStatement = 20000;

} // namespace

void PostgresFieldRegistry::forget() {
    m_indexed.clear();
    m_refused.clear();
}

PostgresFieldRegistry::State PostgresFieldRegistry::ensure(PostgresConnection &connection,
                                                           const QString &collection,
                                                           const QString &field,
                                                           PostgresResult &failure) {
    // One pair per collection and field, so the same field name in two collections is registered
    // separately.
    const std::pair<QString, QString> name{collection, field};
    if (m_indexed.contains(name)) {
        return State::Indexed;
    }
    if (m_refused.contains(name)) {
        return State::Unindexed;
    }
    // A row back means some client already registered the field, so its keys are taken as present
    // and cached without writing anything.
    PostgresResult known = connection.exec(
        PostgresSql::IsIndexed, PostgresParams().text(collection).bytes(field.toUtf8()), true);
    if (!known.ok()) {
        failure = std::move(known);
        return State::Failed;
    }
    if (known.rows() > 0) {
        m_indexed.insert(name);
        return State::Indexed;
    }
    const State state = add(connection, collection, field, failure);
    // A path of add that stops before a commit leaves its transaction open; rolling back here
    // releases the lock and drops any registration or keys left half written.
    if (connection.inTransaction()) {
        connection.exec(PostgresSql::Rollback);
    }
    // Busy and failed outcomes are not cached, so the next query on the field tries again.
    if (state == State::Indexed) {
        m_indexed.insert(name);
    }
    return state;
}

PostgresFieldRegistry::State PostgresFieldRegistry::add(PostgresConnection &connection,
                                                        const QString &collection,
                                                        const QString &field,
                                                        PostgresResult &failure) {
    using namespace PostgresSql;
    const QByteArray fieldName = field.toUtf8();
    // A short wait for the lock: a large import may hold it shared for a while, and the query
    // is answered from the documents meanwhile.
    std::vector<PostgresResult> opened = connection.pipeline(
        {{Begin, {}},
         {"SELECT set_config('lock_timeout', $1::text, true)",
          std::move(PostgresParams().integer(LockWaitMs))},
         {LockRegistry, {}},
         {AddIndexedField, std::move(PostgresParams().text(collection).bytes(fieldName))}});
    for (PostgresResult &result : opened) {
        if (!result.ok()) {
            // A broken connection is Failed; any other error that is not busy, such as the role
            // not being allowed to register, is cached as refused until forget; a busy result
            // caches nothing.
            if (connection.isBroken() || !result.busy()) {
                if (!connection.isBroken()) {
                    Console::line(QStringLiteral("Error : cannot index %1 of %2 (%3); its "
                                                 "queries read the whole collection")
                                      .arg(field, collection, result.error()));
                    m_refused.insert({collection, field});
                    return State::Unindexed;
                }
                failure = std::move(result);
                return State::Failed;
            }
            return State::Unindexed; // busy: tried again at the next query
        }
    }
    // Committing releases the lock; no documents are read because the registration was already
    // there.
    if (opened.back().affected() == 0) {
        // Another client registered it while this one waited for the lock.
        PostgresResult committed = connection.exec(Commit);
        if (!committed.ok()) {
            failure = std::move(committed);
            return State::Failed;
        }
        return State::Indexed;
    }
    PostgresResult documents =
        connection.exec(SelectCollection, PostgresParams().text(collection), true);
    if (!documents.ok()) {
        failure = std::move(documents);
        return State::Failed;
    }
    QStringList collections, ids;
    QList<QByteArray> fields, keys;
    std::vector<PostgresConnection::Statement> statements;
    // Turns the four parallel arrays, one entry per document, into one upsert statement and
    // empties them; with nothing gathered it adds no statement.
    auto flush = [&] {
        if (!ids.isEmpty()) {
            statements.push_back({UpsertFieldKeys, std::move(PostgresParams()
                                                                 .textArray(collections)
                                                                 .textArray(ids)
                                                                 .bytesArray(fields)
                                                                 .bytesArray(keys))});
        }
        collections.clear();
        ids.clear();
        fields.clear();
        keys.clear();
    };
    const QStringList only{field};
    for (int row = 0; row < documents.rows(); ++row) {
        // A damaged document has no keys, as when it was written.
        const auto data = ValueCodec::decodeFields(documents.bytes(row, 1), only);
        // Only this field is decoded from each document; documents lacking it are skipped and keep
        // no key.
        const auto value = data ? data->find(field) : Value::Map::const_iterator();
        if (!data || value == data->end()) {
            continue;
        }
        collections << collection;
        ids << documents.text(row, 0);
        fields << fieldName;
        keys << PostgresIndexKey::of(value->second);
        // With 45000 documents holding the field, two statements of 20000 keys are queued here and
        // the final flush queues the last 5000.
        if (ids.size() == KeysPerStatement) {
            flush();
        }
    }
    flush();
    statements.push_back({Commit, {}});
    // All upserts and the commit go in one pipeline; the first failure is returned, and ensure
    // rolls back so none of the keys remain.
    for (PostgresResult &result : connection.pipeline(statements)) {
        if (!result.ok()) {
            failure = std::move(result);
            return State::Failed;
        }
    }
    return State::Indexed;
}

} // namespace vendara
