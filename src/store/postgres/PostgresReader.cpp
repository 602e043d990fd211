/*
 * Serves reads, counts and audit queries over one listening connection to the store and keeps live
 * queries and live counts current from its change notifications. Notices gathered by
 * takeNotifications land in three pending sets; processPending turns them into recounts, whole
 * re-reads or one batched read of the changed documents, applied through each LiveQuery. On loss,
 * connectionLost drops the pending work and reconnect retries with backoff; a successful reconnect
 * re-issues LISTEN and refreshAll re-runs every listener, then answers waiting sync tokens. start
 * must be called first, since reconnect uses the retry timer it creates.
 */
#include "store/postgres/PostgresReader.h"

#include "store/postgres/PostgresNotification.h"

#include "model/ValueCodec.h"
#include "platform/base/Console.h"
#include "store/common/QueryResults.h"
#include "store/postgres/PostgresIndexKey.h"
#include "store/postgres/PostgresSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>

namespace vendara {

namespace {

// Returns a copy of the settings with listens set, which the reader's connection is built from.
PostgresSettings listening(PostgresSettings settings) {
    settings.listens = true;
    return settings;
}

} // namespace

PostgresReader::PostgresReader(PostgresSettings settings)
    : m_connection(listening(std::move(settings))) {}

PostgresReader::~PostgresReader() {
    delete m_notifier; // before the socket closes
}

// The timer is single-shot: each failed attempt arms it again with the next delay, and a success
// leaves it stopped.
void PostgresReader::start() {
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    QObject::connect(m_retry, &QTimer::timeout, this, [this] { reconnect(); });
    reconnect();
}

bool PostgresReader::reconnect() {
    // Stopped first so that a reconnection started by a read does not leave a second attempt
    // queued.
    m_retry->stop();
    QString why;
    bool ok = m_connection.open(&why);
    if (ok) {
        // Without LISTEN the connection would miss changes, so a failure here closes it and counts
        // as not connected.
        PostgresResult listening = m_connection.exec(PostgresSql::Listen);
        if (!listening.ok()) {
            why = listening.error();
            m_connection.close();
            ok = false;
        }
    }
    if (!ok) {
        m_lastError = why;
        // The loss is logged and reported to the connection sink once per outage; the flag is
        // cleared only by a successful reconnect.
        if (!m_lossReported) {
            m_lossReported = true;
            Console::line(QStringLiteral("Store connection lost (%1); reconnecting").arg(why));
            if (m_sinks.connection) {
                m_sinks.connection(false);
            }
        }
        // Exponential backoff with jitter, so that a clinic's tablets do not come back in step.
        const int delay = m_retryMs * (75 + int(QRandomGenerator::global()->bounded(50))) / 100;
        m_retryMs = std::min(m_retryMs * 2, LongestRetryMs);
        m_retry->start(delay);
        return false;
    }
    m_online = true;
    m_retryMs = FirstRetryMs;
    // Registrations cached on the old connection are not trusted on the new one.
    m_fields.forget();
    // A fresh notifier for the new socket; the previous one was released by connectionLost.
    m_notifier = new QSocketNotifier(qintptr(m_connection.socket()), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    if (m_lossReported) {
        m_lossReported = false;
        Console::line(QStringLiteral("Store connection restored"));
    }
    if (m_sinks.connection) {
        m_sinks.connection(true);
    }
    // LISTEN is in place: every change from here on is notified, so reading now and
    // diffing against what each listener had leaves no gap.
    refreshAll();
    return true;
}

// m_online makes this act once per outage even when several failing calls report the same loss.
void PostgresReader::connectionLost(const QString &why) {
    if (!m_online) {
        return;
    }
    m_online = false;
    // Possibly inside the notifier's own signal: disarm it now, delete it later.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    m_connection.close();
    // Pending notices are dropped: the refresh after reconnecting re-reads every listener, which
    // covers them.
    m_pending.clear();
    m_refreshCollections.clear();
    m_refreshPending = false;
    if (!m_lossReported) {
        m_lossReported = true;
        Console::line(QStringLiteral("Store connection lost (%1); reconnecting").arg(why));
    }
    if (m_sinks.connection) {
        m_sinks.connection(false);
    }
    // The first attempt comes at once; only failures inside reconnect grow the delay.
    m_retry->start(0);
}

// A statement error is passed on as is; a broken connection is torn down here, so callers must
// check m_online afterwards before using the connection again.
QString PostgresReader::whyFailed(const PostgresResult &result) {
    if (!m_connection.isBroken()) {
        return result.error();
    }
    const QString why = m_connection.lastError();
    connectionLost(why);
    return QStringLiteral("lost the connection to the store: ") + why;
}

void PostgresReader::onReadable() {
    if (!m_online) {
        return;
    }
    // PQconsumeInput moves what the socket holds into libpq's buffer and returns 0 on failure; the
    // notices it brings are then gathered and handled.
    if (!PQconsumeInput(m_connection.handle()) || m_connection.isBroken()) {
        connectionLost(m_connection.lastError());
        return;
    }
    takeNotifications();
    processPending();
}

void PostgresReader::takeNotifications() {
    if (!m_connection.handle()) {
        return;
    }
    // Every notification is freed, whatever its channel; those on other channels or with payloads
    // parseChangeNotice refuses are dropped.
    while (PGnotify *notification = PQnotifies(m_connection.handle())) {
        if (qstrcmp(notification->relname, PostgresSchema::Channel) == 0) {
            if (const auto notice = parseChangeNotice(notification->extra)) {
                if (notice->everything) {
                    m_refreshPending = true;
                } else if (notice->wholeCollection) {
                    m_refreshCollections.insert(notice->collection);
                } else {
                    m_pending.insert({notice->collection, notice->id});
                }
            }
        }
        PQfreemem(notification);
    }
}

// At most one queued call exists at a time, and none is queued without work. Notices taken after a
// statement are already off the socket, so the notifier may not fire for them; the queued call
// handles them from the event loop.
void PostgresReader::queueProcessing() {
    if (m_processingQueued ||
        (m_pending.isEmpty() && m_refreshCollections.isEmpty() && !m_refreshPending)) {
        return;
    }
    m_processingQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_processingQueued = false;
            processPending();
        },
        Qt::QueuedConnection);
}

// A change matters when a live query reads its collection, unless that query is for one other
// document; changes no listener wants are never read.
bool PostgresReader::wanted(const QString &collection, const QString &id) const {
    for (const auto &live : m_live) {
        const Query &query = live->query();
        if (query.collection == collection &&
            (query.kind != Query::Kind::Document || query.documentId == id)) {
            return true;
        }
    }
    return false;
}

// A nullopt from reset or apply forwards nothing.
void PostgresReader::send(quint64 listenerId, std::optional<QuerySnapshot> snapshot) {
    if (snapshot && m_sinks.snapshot) {
        m_sinks.snapshot(listenerId, std::move(*snapshot));
    }
}

// A pending full refresh supersedes everything. Otherwise every changed collection is recounted
// first, then whole-collection reruns, then one read of the remaining wanted documents; each step
// returns early if the connection is lost meanwhile.
void PostgresReader::processPending() {
    if (!m_online) {
        return;
    }
    if (m_refreshPending) {
        refreshAll();
        return;
    }
    QStringList collections, ids;
    // Collections a statement changed many documents of: their queries are read again whole.
    const QSet<QString> rerun = std::exchange(m_refreshCollections, {});
    QSet<QString> changedCollections = rerun;
    for (const auto &[collection, id] : std::as_const(m_pending)) {
        changedCollections.insert(collection);
        // A document in a rerun collection is not read singly; its collection's queries are read
        // whole below.
        if (!rerun.contains(collection) && wanted(collection, id)) {
            collections << collection;
            ids << id;
        }
    }
    m_pending.clear();
    // Counts follow every changed collection, wanted or not, since live counts are kept apart from
    // live queries.
    if (!changedCollections.isEmpty() && !m_liveCounts.isEmpty()) {
        recount(changedCollections);
        if (!m_online) {
            return;
        }
    }
    if (!rerun.isEmpty()) {
        // Iterating a copy of the keys and looking each up again skips a listener removed while
        // the loop runs.
        const QList<quint64> listeners = m_live.keys();
        for (const quint64 id : listeners) {
            auto live = m_live.value(id);
            if (!live || !rerun.contains(live->query().collection)) {
                continue;
            }
            QString error;
            auto documents = run(live->query(), &error);
            if (!m_online) {
                return; // lost; the reconnection re-runs everything
            }
            if (!documents) {
                if (m_sinks.error) {
                    m_sinks.error(id, StoreError{error});
                }
                continue;
            }
            send(id, live->reset(std::move(*documents)));
        }
    }
    if (ids.isEmpty()) {
        return;
    }
    // One statement reads every wanted document, the collections and ids passed as two parallel
    // arrays.
    PostgresResult result = m_connection.exec(
        PostgresSql::SelectKeys, PostgresParams().textArray(collections).textArray(ids), true);
    // Notifications can arrive along with a statement's result, so they are gathered after each
    // one.
    takeNotifications();
    if (!result.ok()) {
        if (m_connection.isBroken()) {
            connectionLost(m_connection.lastError());
            return;
        }
        // Not expected from a healthy server; re-reading everything is the safe answer.
        Console::line(QStringLiteral("Error : reading changed documents: ") + result.error());
        m_refreshPending = true;
        queueProcessing();
        return;
    }
    // The changed documents' current states; a key with no row was deleted.
    QHash<QString, QHash<QString, DocumentSnapshot>> states;
    // With pending (orders, a1) and (orders, b2) and only a1 returned, b2 keeps its empty
    // placeholder and reaches listeners as deleted.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        states[collections[i]].insert(ids[i], DocumentSnapshot(ids[i], Value()));
    }
    for (int row = 0; row < result.rows(); ++row) {
        const QString collection = result.text(row, 0);
        const QString id = result.text(row, 1);
        auto data = ValueCodec::decode(result.bytes(row, 2));
        // A document that fails to decode, or is not a map, leaves its placeholder in place, so
        // listeners see it as deleted.
        if (!data || !data->map()) {
            Console::line(QStringLiteral("Error : %1/%2 is damaged in the store and is skipped")
                              .arg(collection, id));
            continue;
        }
        states[collection].insert(id, DocumentSnapshot(id, std::move(*data)));
    }
    // Each live query receives the changed documents of its collection, narrowed to its own id for
    // document queries; apply decides what changes in its results.
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        LiveQuery &live = *it.value();
        auto changed = states.constFind(live.query().collection);
        if (changed == states.constEnd()) {
            continue;
        }
        std::vector<DocumentSnapshot> batch;
        for (const DocumentSnapshot &document : *changed) {
            if (live.query().kind != Query::Kind::Document ||
                live.query().documentId == document.id()) {
                batch.push_back(document);
            }
        }
        if (!batch.empty()) {
            send(it.key(), live.apply(batch));
        }
    }
    // Notices taken during this pass are handled by a queued call.
    queueProcessing();
}

// Clears every pending set first, since re-reading all listeners covers them. Counts are redone
// for all collections, and sync tokens are answered only when the whole refresh finished online; a
// loss leaves them for the next one.
void PostgresReader::refreshAll() {
    m_refreshPending = false;
    m_pending.clear();
    m_refreshCollections.clear();
    const QList<quint64> ids = m_live.keys();
    for (const quint64 id : ids) {
        auto live = m_live.value(id);
        if (!live) {
            continue;
        }
        QString error;
        auto documents = run(live->query(), &error);
        if (!m_online) {
            return; // lost again; the next reconnection re-runs everything
        }
        if (!documents) {
            if (m_sinks.error) {
                m_sinks.error(id, StoreError{error});
            }
            continue;
        }
        send(id, live->reset(std::move(*documents)));
    }
    recount({});
    if (!m_online) {
        return;
    }
    // Exchanged so each waiting token is answered once.
    const QList<quint64> tokens = std::exchange(m_syncTokens, {});
    for (const quint64 token : tokens) {
        if (m_sinks.synced) {
            m_sinks.synced(token);
        }
    }
    queueProcessing();
}

// Marks the given documents pending and processes them now, so the token is answered after their
// changes went out. When offline, or when processing ended in a loss or a full refresh, the token
// waits for refreshAll instead.
void PostgresReader::sync(const QList<DocumentRef> &documents, quint64 token) {
    if (!m_online) {
        m_syncTokens << token;
        return;
    }
    for (const DocumentRef &ref : documents) {
        m_pending.insert({ref.collection, ref.id});
    }
    processPending();
    if (!m_online || m_refreshPending) {
        m_syncTokens << token; // answered with the full refresh
        queueProcessing();
        return;
    }
    if (m_sinks.synced) {
        m_sinks.synced(token);
    }
}

// Runs a query once without reconnecting; callers check m_online afterwards, since whyFailed may
// tear the connection down.
std::optional<std::vector<DocumentSnapshot>> PostgresReader::run(const Query &query, QString *error,
                                                                 std::size_t *damaged) {
    using namespace PostgresSql;
    const char *sql = SelectCollection;
    PostgresParams params;
    params.text(query.collection);
    // A field without index keys yet is read whole: queryResults keeps exact bounds and order.
    PostgresResult failure;
    // Only ordered and range queries need the field's keys; an unindexed field turns the query
    // into a read of the whole collection.
    const auto keys = query.kind == Query::Kind::Ordered || query.kind == Query::Kind::Range
                          ? m_fields.ensure(m_connection, query.collection, query.field, failure)
                          : PostgresFieldRegistry::State::Indexed;
    switch (keys == PostgresFieldRegistry::State::Unindexed ? Query::Kind::Collection
                                                            : query.kind) {
    case Query::Kind::Document:
        sql = SelectOne;
        params.text(query.documentId);
        break;
    case Query::Kind::Collection:
        break;
    case Query::Kind::Ordered:
        sql = query.ascending ? SelectOrderedAscending : SelectOrderedDescending;
        params.bytes(query.field.toUtf8());
        break;
    case Query::Kind::Range:
        sql = SelectRange;
        params.bytes(query.field.toUtf8())
            .bytes(PostgresIndexKey::of(query.lower))
            .bytes(PostgresIndexKey::of(query.upper));
        break;
    }
    // When the registry failed, its failure becomes the result and the statement is not sent.
    PostgresResult result = keys == PostgresFieldRegistry::State::Failed
                                ? std::move(failure)
                                : m_connection.exec(sql, params, true);
    takeNotifications();
    if (!result.ok()) {
        *error = whyFailed(result);
        return std::nullopt;
    }
    // Rows are handed to queryResults one at a time, the id from column 0 and the encoded document
    // from column 1, until the rows run out.
    int row = 0;
    return queryResults(
        query,
        [&](QString &id, QByteArray &bytes) {
            if (row == result.rows()) {
                return false;
            }
            id = result.text(row, 0);
            bytes = result.bytes(row, 1);
            ++row;
            return true;
        },
        damaged, size_t(result.rows()));
}

std::optional<std::vector<DocumentSnapshot>>
PostgresReader::read(const Query &query, QString *error, std::size_t *damaged) {
    if (!m_online && !reconnect()) {
        *error = QStringLiteral("cannot reach the store: ") + m_lastError;
        return std::nullopt;
    }
    auto documents = run(query, error, damaged);
    // If the query failed because the connection dropped, one reconnect and one more run are
    // tried; the damaged count is reset so the failed attempt's rows are not counted twice.
    if (!documents && !m_online && reconnect()) {
        if (damaged) {
            *damaged = 0;
        }
        documents = run(query, error, damaged); // the connection had gone; one more try
    }
    // Notices taken during the read are handled from the event loop.
    queueProcessing();
    return documents;
}

// 0001-01-01: earlier than any record, and a time the server can represent.
constexpr qint64 FirstYear = -62135596800LL * 1000000;

std::optional<std::vector<AuditRecord>> PostgresReader::readAudit(const AuditFilter &filter,
                                                                  QString *error) {
    if (!m_online && !reconnect()) {
        *error = QStringLiteral("cannot reach the store: ") + m_lastError;
        return std::nullopt;
    }
    // A missing or earlier since is raised to FirstYear; unlike read, the audit query is not
    // retried after a loss.
    PostgresResult result = m_connection.exec(
        PostgresSql::SelectAudit,
        PostgresParams()
            .integer(filter.since ? std::max(filter.since->micros, FirstYear) : FirstYear)
            .text(filter.document),
        true);
    takeNotifications();
    queueProcessing();
    if (!result.ok()) {
        *error = whyFailed(result);
        return std::nullopt;
    }
    std::vector<AuditRecord> records;
    records.reserve(size_t(result.rows()));
    for (int row = 0; row < result.rows(); ++row) {
        AuditRecord record;
        record.at = Timestamp{result.integer(row, 0)};
        record.actor = result.text(row, 1);
        record.action = result.text(row, 2);
        record.document = result.text(row, 3);
        // Column 4 is a JSON array of field names; a payload that is not an array gives no names.
        for (const QJsonValue &name : QJsonDocument::fromJson(result.bytes(row, 4)).array()) {
            record.fields << name.toString();
        }
        records.push_back(std::move(record));
    }
    return records;
}

void PostgresReader::listen(quint64 listenerId, const Query &query) {
    // Registered before reading, so an offline listener gets its first snapshot from the refresh a
    // successful reconnect runs.
    auto live = std::make_shared<LiveQuery>(query);
    m_live.insert(listenerId, live);
    if (!m_online) {
        // Its first snapshot comes with the reconnection's refresh.
        if (!reconnect() && m_sinks.error) {
            m_sinks.error(listenerId,
                          StoreError{QStringLiteral("cannot reach the store: ") + m_lastError,
                                     StoreError::Code::Unavailable});
        }
        return;
    }
    QString error;
    auto documents = run(query, &error);
    if (!documents) {
        // If the read cost the connection, no error is sent: the reconnection's refresh answers
        // this listener.
        if (m_online && m_sinks.error) {
            m_sinks.error(listenerId, StoreError{error});
        }
        return;
    }
    send(listenerId, live->reset(std::move(*documents)));
    queueProcessing();
}

// One id is removed from both maps, whichever kind of listener it names.
void PostgresReader::stopListening(quint64 listenerId) {
    m_live.remove(listenerId);
    m_liveCounts.remove(listenerId);
}

// Counts the documents whose values fall in each range between consecutive bounds, by the server's
// CountRanges over index keys or, for an unindexed field, by keying each document here.
std::optional<std::vector<qint64>> PostgresReader::runCount(const CountQuery &query,
                                                            QString *error) {
    QList<QByteArray> keys;
    for (const Value &bound : query.bounds) {
        keys << PostgresIndexKey::of(bound);
    }
    // A field without index keys yet is counted here, from the documents' keys.
    PostgresResult failure;
    const auto indexed = m_fields.ensure(m_connection, query.collection, query.field, failure);
    PostgresResult result = indexed == PostgresFieldRegistry::State::Failed ? std::move(failure)
                            : indexed == PostgresFieldRegistry::State::Unindexed
                                ? m_connection.exec(PostgresSql::SelectCollection,
                                                    PostgresParams().text(query.collection), true)
                                : m_connection.exec(PostgresSql::CountRanges,
                                                    PostgresParams()
                                                        .text(query.collection)
                                                        .bytes(query.field.toUtf8())
                                                        .bytesArray(keys),
                                                    true);
    takeNotifications();
    if (!result.ok()) {
        *error = whyFailed(result);
        return std::nullopt;
    }
    std::vector<qint64> counts(query.bounds.size() - 1, 0);
    if (indexed == PostgresFieldRegistry::State::Unindexed) {
        const QStringList only{query.field};
        for (int row = 0; row < result.rows(); ++row) {
            const auto data = ValueCodec::decodeFields(result.bytes(row, 1), only);
            const auto value = data ? data->find(query.field) : Value::Map::const_iterator();
            if (!data || value == data->end()) {
                continue;
            }
            // Range i holds the keys in [keys[i], keys[i + 1]), as the statement counts them.
            const QByteArray key = PostgresIndexKey::of(value->second);
            // With bounds 0, 10, 20 there are two ranges: a value of 15 lands at upper_bound
            // position 2, range 1; a value of 20 or more gives range 2 and one below 0 gives -1,
            // both left uncounted.
            const auto above = std::upper_bound(keys.begin(), keys.end(), key);
            const qsizetype range = (above - keys.begin()) - 1;
            if (range >= 0 && range < qsizetype(counts.size())) {
                ++counts[size_t(range)];
            }
        }
        return counts;
    }
    // Each row is a range index and its count; ranges with no row stay 0 and indices outside the
    // list are ignored.
    for (int row = 0; row < result.rows(); ++row) {
        const qint64 range = result.integer(row, 0);
        if (range >= 0 && range < qint64(counts.size())) {
            counts[size_t(range)] = result.integer(row, 1);
        }
    }
    return counts;
}

std::optional<std::vector<qint64>> PostgresReader::count(const CountQuery &query, QString *error) {
    if (!m_online && !reconnect()) {
        *error = QStringLiteral("cannot reach the store: ") + m_lastError;
        return std::nullopt;
    }
    auto counts = runCount(query, error);
    if (!counts && !m_online && reconnect()) {
        counts = runCount(query, error); // the connection had gone; one more try
    }
    queueProcessing();
    return counts;
}

void PostgresReader::listenCounts(quint64 listenerId, const CountQuery &query) {
    // Counts start unknown, so the first recount always reports them.
    m_liveCounts.insert(listenerId, {query, std::nullopt});
    if (!m_online) {
        // The first counts come with the reconnection's refresh.
        if (!reconnect() && m_sinks.error) {
            m_sinks.error(listenerId,
                          StoreError{QStringLiteral("cannot reach the store: ") + m_lastError});
        }
        return;
    }
    recount({query.collection});
    queueProcessing();
}

// An empty set recounts every live count. Entries are looked up again by id so one removed during
// a sink call is skipped; a lost connection ends the loop, since the reconnection recounts all.
void PostgresReader::recount(const QSet<QString> &collections) {
    const QList<quint64> ids = m_liveCounts.keys();
    for (const quint64 id : ids) {
        auto it = m_liveCounts.find(id);
        if (it == m_liveCounts.end() ||
            (!collections.isEmpty() && !collections.contains(it->query.collection))) {
            continue;
        }
        QString error;
        auto counts = runCount(it->query, &error);
        if (!m_online) {
            return; // lost; the reconnection counts everything again
        }
        if (!counts) {
            if (m_sinks.error) {
                m_sinks.error(id, StoreError{error});
            }
            continue;
        }
        if (it->counts != counts) {
            it->counts = counts;
            if (m_sinks.counts) {
                m_sinks.counts(id, std::move(*counts));
            }
        }
    }
}

} // namespace vendara
