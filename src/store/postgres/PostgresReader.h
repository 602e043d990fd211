#pragma once

#include "model/AuditRecord.h"
#include "model/Document.h"
#include "store/common/LiveQuery.h"
#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresFieldRegistry.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace vendara {

// The reading side of one PostgresDocumentStore, on the store's reader thread: one
// connection that LISTENs for the change trigger (its socket watched by a QSocketNotifier,
// libpq in non-blocking mode) and runs the reads. On a notification it re-reads the
// changed documents and feeds each live query. When the connection is lost it reconnects
// with backoff and re-runs every live query, so each listener gets exactly the difference
// from what it had.
class PostgresReader : public QObject {
    Q_OBJECT
public:
    struct Sinks {
        std::function<void(quint64 listenerId, QuerySnapshot)> snapshot;
        std::function<void(quint64 listenerId, StoreError)> error;
        // The listening connection came up (true) or was lost (false).
        std::function<void(bool online)> connection;
        // Every snapshot that follows a sync() request's re-read has been handed on.
        std::function<void(quint64 token)> synced;
        // A count listener's new counts.
        std::function<void(quint64 listenerId, std::vector<qint64>)> counts;
    };

    explicit PostgresReader(PostgresSettings settings);
    ~PostgresReader() override;

    void setSinks(Sinks sinks) { m_sinks = std::move(sinks); }

    // Everything below runs on the reader thread.
    void start();
    void listen(quint64 listenerId, const Query &query);
    void listenCounts(quint64 listenerId, const CountQuery &query);
    // Stops a query or a count listener.
    void stopListening(quint64 listenerId);
    // Counts per range from the field index in one statement; nullopt and `error` on failure.
    std::optional<std::vector<qint64>> count(const CountQuery &query, QString *error);
    // Re-reads these documents for every live query now (a change this client made must be
    // in its listeners' results), then answers with `token`. While offline, the answer waits
    // for the reconnection's full refresh.
    void sync(const QList<DocumentRef> &documents, quint64 token);
    // `damaged` (when given) counts the stored documents left out because they cannot be read.
    std::optional<std::vector<DocumentSnapshot>> read(const Query &query, QString *error,
                                                      std::size_t *damaged = nullptr);
    // The audit trail, oldest first.
    std::optional<std::vector<AuditRecord>> readAudit(const AuditFilter &filter, QString *error);

    // Reconnect delays: the first, and the longest.
    static constexpr int FirstRetryMs = 100;
    static constexpr int LongestRetryMs = 3000;

private:
    bool reconnect();
    void connectionLost(const QString &why);
    // Why a read failed; a broken connection is first handed to the reconnect path.
    QString whyFailed(const PostgresResult &result);
    void onReadable();
    void takeNotifications();
    void queueProcessing();
    void processPending();
    void refreshAll();
    std::optional<std::vector<DocumentSnapshot>> run(const Query &query, QString *error,
                                                     std::size_t *damaged = nullptr);
    std::optional<std::vector<qint64>> runCount(const CountQuery &query, QString *error);
    // Counts again for the count listeners of these collections (all when empty) and tells
    // those whose counts changed.
    void recount(const QSet<QString> &collections);
    bool wanted(const QString &collection, const QString &id) const;
    void send(quint64 listenerId, std::optional<QuerySnapshot> snapshot);

    PostgresConnection m_connection;
    PostgresFieldRegistry m_fields;
    Sinks m_sinks;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    int m_retryMs = FirstRetryMs;
    bool m_online = false;
    QString m_lastError; // why the last connection attempt failed
    bool m_lossReported = false;
    bool m_processingQueued = false;
    bool m_refreshPending = false;
    QSet<std::pair<QString, QString>> m_pending; // (collection, id) to re-read
    QSet<QString> m_refreshCollections;          // collections whose queries to re-run
    QHash<quint64, std::shared_ptr<LiveQuery>> m_live;
    struct LiveCount {
        CountQuery query;
        std::optional<std::vector<qint64>> counts; // as last told
    };
    QHash<quint64, LiveCount> m_liveCounts;
    QList<quint64> m_syncTokens; // answered after the next full refresh
};

} // namespace vendara
