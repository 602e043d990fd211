#pragma once

#include "model/AuditRecord.h"
#include "model/Document.h"
#include "model/DocumentWrite.h"
#include "model/FieldUpdate.h"
#include "model/WriteBatchParts.h"
#include "store/common/LiveQuery.h"
#include "store/common/StoreOptions.h"
#include "store/sqlite/SqliteAuditTrail.h"
#include "store/sqlite/SqliteStatement.h"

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
// the store points at its main thread. Its parts, a file each: opening and the statements
// (SqliteEngine.cpp), reads (SqliteReads.cpp), counts (SqliteCounts.cpp), the field index
// (SqliteFieldIndex.cpp), writes (SqliteWrites.cpp) and watching for changes
// (SqliteChanges.cpp); the schema and the audit trail are SqliteSchema and SqliteAuditTrail.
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
    std::optional<StoreError> commit(WriteBatch batch, const QString &actor);
    // The same for parts that arrive while this runs (see WriteBatchParts): one transaction.
    std::optional<StoreError> commitParts(WriteBatchParts &parts, const QString &actor);
    std::optional<StoreError> recordAccountEvent(const AuditRecord &record) {
        return m_audit->recordAccountEvent(record);
    }
    std::optional<std::vector<AuditRecord>> readAudit(const AuditFilter &filter, QString *error) {
        return m_audit->read(filter, error);
    }

    // Reads what other processes wrote since the last look and tells the live queries.
    void processChanges();

private:
    // How many change records to keep for other processes that look only now and then; one
    // that falls further behind re-reads its queries whole.
    static constexpr qint64 ChangesKept = 10000;

    // Opening and the statements (SqliteEngine.cpp).
    SqliteEngine(sqlite3 *db, QString path);
    // Creates or migrates the schema when `mayWrite` and it is needed; prepares the statements.
    bool prepare(bool mayWrite, QString *error);
    // What a failed statement says: "store busy" when another program held the write lock.
    QString failure() const;
    bool exec(const char *sql, QString *error = nullptr);
    QString lastError() const;

    // Reads (SqliteReads.cpp).
    std::optional<DocumentSnapshot> readDocument(const QString &collection, const QString &id);

    // Counts (SqliteCounts.cpp): counts again for the count listeners of these collections
    // (all when empty); tells those whose counts changed.
    void recount(const QSet<QString> &collections);

    // The field index (SqliteFieldIndex.cpp). It holds only the fields that range and ordered
    // queries asked for: a field is indexed (for every document of its collection) by the
    // first such query of a program that may write. Until then, and in read-only programs,
    // those queries read the collection. Every write transaction first checks the index's
    // generation, so that it also writes the rows of a field another program indexed since.
    // A field index row still to be written.
    struct IndexRow {
        qint64 field;
        int rank;
        SqliteIndexKey value;
        qint64 doc;
    };
    void checkIndexGeneration();
    // The indexed fields of a collection and their numbers (nullptr when they cannot be read).
    const QHash<QString, qint64> *indexedFields(const QString &collection);
    // The number of an indexed field, indexing it first when this program may write; nullopt
    // when the query must do without.
    std::optional<qint64> indexedField(const QString &collection, const QString &name);
    // In its own transaction: numbers the field and writes its rows for the whole collection.
    std::optional<qint64> indexField(const QString &collection, const QString &name);
    // Within a write transaction: the rows, sorted into the index's order first.
    bool insertIndexRows(std::vector<IndexRow> &rows);

    // Writes (SqliteWrites.cpp).
    // Within a write transaction: the document's current fields, or nullopt when absent.
    // `damaged` is set when the stored bytes cannot be read.
    std::optional<Value::Map> readForWrite(const DocumentRef &ref, bool *failed, bool *damaged);
    // Within a write transaction: store (or delete, when `after` is nullopt) the document and
    // remove the index rows of the fields it no longer has as they were; the rows to add go to
    // `added`. `damaged`: its stored fields could not be read, so all its rows go.
    bool writeDocument(const DocumentOutcome &outcome, bool damaged, std::vector<IndexRow> &added,
                       bool recordChange = true);
    // Within a write transaction, for a batch of more than ChangesKept documents: one change
    // record numbered as if there were one per document, so that every other program finds
    // the records before it gone and reads its queries whole, as it would after pruning.
    bool recordLargeChange(qint64 firstSeq, const DocumentRef &last, qint64 documents);
    // The number the next change record gets.
    std::optional<qint64> nextChangeSeq();

    // Watching for changes (SqliteChanges.cpp).
    void refreshAll();
    // Drops the change records other programs no longer need, now and then.
    void pruneChanges(qint64 previous, qint64 last);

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
    bool m_mayWrite = false;
    // Indexed fields per collection as of generation m_indexGeneration.
    QHash<QString, QHash<QString, qint64>> m_indexedFields;
    qint64 m_indexGeneration = -1;

    std::unique_ptr<SqliteStatement> m_selectOne, m_selectCollection, m_selectRange,
        m_selectRankOnly, m_selectOrdered, m_upsert, m_deleteDoc, m_deleteIndex, m_deleteIndexOfDoc,
        m_insertIndex, m_selectFields, m_insertField, m_selectDocs, m_indexGenerationStmt,
        m_bumpIndexGeneration, m_insertChange, m_changesSince, m_maxSeq, m_pruneChanges,
        m_dataVersionStmt, m_begin, m_commit, m_rollback, m_countRanges;
    // The change record of a large batch (recordLargeChange), and the records it replaces.
    std::unique_ptr<SqliteStatement> m_insertChangeAt, m_nextChangeSeq, m_dropChangesFrom;
    std::unique_ptr<SqliteAuditTrail> m_audit;
};

} // namespace vendara
