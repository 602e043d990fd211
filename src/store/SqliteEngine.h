#pragma once

#include "LiveQuery.h"
#include "SqliteStatement.h"
#include "StoreFactory.h"
#include "model/AuditRecord.h"
#include "model/Document.h"
#include "model/DocumentWrite.h"
#include "model/FieldUpdate.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace vendara {

// The SQLite connection and the live queries of one SqliteDocumentStore. Lives on the
// store's worker thread; every method runs there. Results go back through the sinks, which
// the store points at its main thread.
class SqliteEngine : public QObject {
    Q_OBJECT
public:
    struct Sinks {
        std::function<void(quint64 listenerId, QuerySnapshot)> snapshot;
        std::function<void(quint64 listenerId, StoreError)> error;
        std::function<void(quint64 listenerId, std::vector<qint64>)> counts;
    };

    // Opens the store as `mode` says (see StoreOpenMode). nullptr and `error` on failure.
    static std::unique_ptr<SqliteEngine> open(const QString &path, QString *error,
                                              StoreOpenMode mode = StoreOpenMode::Use,
                                              int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~SqliteEngine() override;

    void setSinks(Sinks sinks) { m_sinks = std::move(sinks); }
    // Starts watching for writes by other processes (call on the worker thread).
    void startWatching(int intervalMs);

    // Reads; on failure returns nullopt and sets `error`.
    // `damaged` (when given) counts the stored documents left out because they cannot be read.
    std::optional<std::vector<DocumentSnapshot>> read(const Query &query, QString *error,
                                                      std::size_t *damaged = nullptr);

    // Counts per range from the field index, in one statement; nullopt and `error` on failure.
    std::optional<std::vector<qint64>> count(const CountQuery &query, QString *error);

    void listen(quint64 listenerId, const Query &query);
    void listenCounts(quint64 listenerId, const CountQuery &query);
    // Stops a query or a count listener.
    void stopListening(quint64 listenerId);

    // Applies the batch in one transaction, all or none, then tells the live queries once.
    std::optional<StoreError> commit(const WriteBatch &batch, const QString &actor);
    std::optional<StoreError> recordAccountEvent(const AuditRecord &record);
    std::optional<std::vector<AuditRecord>> readAudit(const AuditFilter &filter, QString *error);

    // Reads what other processes wrote since the last look and tells the live queries.
    void processChanges();

private:
    SqliteEngine(sqlite3 *db, QString path);
    // Creates or migrates the schema when `mayWrite` and it is needed; prepares the statements.
    bool prepare(bool mayWrite, QString *error);
    // What a failed statement says: "store busy" when another program held the write lock.
    QString failure() const;
    bool exec(const char *sql, QString *error = nullptr);
    QString lastError() const;

    // Within a write transaction: the document's current fields, or nullopt when absent.
    // `damaged` is set when the stored bytes cannot be read.
    std::optional<Value::Map> readForWrite(const DocumentRef &ref, bool *failed, bool *damaged);
    // Within a write transaction: store (or delete, when `after` is nullopt) the document.
    bool writeDocument(const DocumentOutcome &outcome);
    bool insertAudit(qint64 at, const QString &actor, const QString &action,
                     const QString &document, const QStringList &fields);

    std::optional<DocumentSnapshot> readDocument(const QString &collection, const QString &id);
    // A range query's chosen fields, from the field index (see Query::fields).
    std::optional<std::vector<DocumentSnapshot>> readProjected(const Query &query, QString *error,
                                                               std::size_t *damaged);
    // Counts again for the count listeners of these collections (all when empty); tells those
    // whose counts changed.
    void recount(const QSet<QString> &collections);
    void refreshAll();

    sqlite3 *m_db = nullptr;
    QString m_path;
    qint64 m_lastSeq = 0;
    qint64 m_dataVersion = -1;
    QTimer *m_watch = nullptr;
    Sinks m_sinks;
    QHash<quint64, std::shared_ptr<LiveQuery>> m_live;
    struct LiveCount {
        CountQuery query;
        std::vector<qint64> counts; // as last told
    };
    QHash<quint64, LiveCount> m_liveCounts;

    std::unique_ptr<SqliteStatement> m_selectOne, m_selectCollection, m_selectRange,
        m_selectRankOnly, m_selectOrdered, m_upsert, m_deleteDoc, m_deleteIndex, m_insertIndex,
        m_insertChange, m_changesSince, m_maxSeq, m_pruneChanges, m_dataVersionStmt, m_begin,
        m_commit, m_rollback, m_insertAudit, m_selectAudit, m_countRanges, m_selectRangeFields;
};

} // namespace vendara
