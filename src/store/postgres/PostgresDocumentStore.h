#pragma once

#include "model/DocumentStore.h"
#include "platform/base/EventThread.h"
#include "store/common/StoreOptions.h"
#include "store/offline/PendingOverlay.h"
#include "store/offline/SnapshotCache.h"
#include "store/postgres/PostgresConnection.h"

#include <QHash>

#include <memory>

namespace vendara {

class OutboxReplayer;
class PostgresReader;
class PostgresWriter;
struct OutboxEntry;

// The store shared by a clinic's tablets: a PostgreSQL database. Reads and live queries run
// on a reader thread whose connection LISTENs for the change trigger; writes run on a
// writer thread with a connection of their own. Neither ever blocks the main thread, where
// every result and listener call arrives.
//
// With an outbox (the app's tablets), every write is first kept in the outbox file, shown at
// once to this client's listeners (flagged as pending), and sent by the OutboxReplayer under
// its own key, so that it survives the store being out of reach and an app restart, and is
// applied exactly once. Without one (the admin tool), a write fails when the store cannot be
// reached.
class PostgresDocumentStore : public DocumentStore {
    Q_OBJECT
public:
    // Connects, then creates or migrates the schema (Initialize) or checks it (Use).
    // nullptr and a one-line `error` when that fails. With `outboxPath`, a store that cannot be
    // reached is opened all the same and works from the outbox until it can. With `cachePath`
    // as well, each live query's last results from the store are kept there, and a listener
    // started while the store is out of reach is given them at once (isFromCache), with this
    // tablet's waiting changes laid over, until the store's own results come.
    static std::unique_ptr<PostgresDocumentStore> open(const PostgresSettings &settings,
                                                       StoreOpenMode mode, QString *error,
                                                       const QString &outboxPath = {},
                                                       const QString &cachePath = {});
    ~PostgresDocumentStore() override;

    QString backendName() const override { return QStringLiteral("postgres"); }

protected:
    void doGet(const Query &query, QueryCallback completion) override;
    void doListen(quint64 listenerId, const Query &query) override;
    void doStopListening(quint64 listenerId) override;
    void doGetCounts(const CountQuery &query, CountCallback completion) override;
    void doListenCounts(quint64 listenerId, const CountQuery &query) override;
    void doCommit(WriteBatch batch, const QString &actor, WriteCompletion completion) override;
    void doRecordAccountEvent(const AuditRecord &record, WriteCompletion completion) override;
    void doReadAudit(const AuditFilter &filter, AuditCallback completion) override;

private:
    PostgresDocumentStore(const PostgresSettings &settings,
                          std::unique_ptr<class OutboxFile> outbox,
                          std::unique_ptr<SnapshotCacheFile> cache, bool reachable);
    void onReader(std::function<void(PostgresReader &)> work);
    void onWriter(std::function<void(PostgresWriter &)> work);

    // Keeps the write in the outbox; false when there is none.
    bool keep(const WriteBatch &batch, const QString &actor, WriteCompletion &completion);
    void send(const OutboxEntry &entry, quint64 round);
    void storeSnapshot(quint64 listenerId, const QuerySnapshot &snapshot);
    void listenerError(quint64 listenerId, const StoreError &error);
    // Gives the listener the cache's copy of its results, if there is one; else `unreachable`.
    void lookUpCache(quint64 listenerId, std::optional<StoreError> unreachable);
    void showPending();
    void updateStatus();

    EventThread m_readerThread{QStringLiteral("postgres reader")};
    EventThread m_writerThread{QStringLiteral("postgres writer")};
    PostgresReader *m_reader;             // owned; lives on m_readerThread
    PostgresWriter *m_writer;             // owned; lives on m_writerThread
    OutboxReplayer *m_replayer = nullptr; // child; only with an outbox
    PendingOverlay m_overlay;
    // The listener cache (with an outbox and a cache path only), and where each listener
    // stands with it.
    std::unique_ptr<SnapshotCache> m_cache;
    QString m_address; // the store's, for the cache's keys
    struct CachedListener {
        QString key;
        enum class State { None, LookingUp, Served, Missed } state = State::None;
        std::optional<StoreError> unreachable; // held while the cache is looked up
    };
    QHash<quint64, CachedListener> m_cachedListeners;
    bool m_readerOnline = true;
    quint64 m_writerDownRound = 0; // writer thread only: the round that found the store gone
};

} // namespace vendara
