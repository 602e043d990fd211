#include "store/sqlite/SqliteEngine.h"

#include "model/DocumentWrite.h"
#include "model/ValueCodec.h"
#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"
#include "store/common/QueryResults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace vendara {

namespace {

// 2: the audit table (made by the same IF NOT EXISTS script on a version 1 store).
// 3: left for the account changes. 4: documents keyed by an integer, field names numbered,
// and the field index as one B-tree of small integer-keyed rows (see MigrateTo4Sql).
constexpr int SchemaVersion = 4;
// How many change records to keep for other processes that look only now and then; one
// that falls further behind re-reads its queries whole.
constexpr qint64 ChangesKept = 10000;

// The tables of a version 2 store; a new store is made by this script and then migrated.
const char *const Version2Sql = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS documents(
    collection TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL,
    version INTEGER NOT NULL, PRIMARY KEY(collection, id)) WITHOUT ROWID;
-- One row per top-level field: type order and a value SQLite compares as we do.
CREATE TABLE IF NOT EXISTS field_index(
    collection TEXT NOT NULL, id TEXT NOT NULL, field TEXT NOT NULL,
    rank INTEGER NOT NULL, value, PRIMARY KEY(collection, id, field)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS field_index_value ON field_index(collection, field, rank, value, id);
CREATE TABLE IF NOT EXISTS changes(
    seq INTEGER PRIMARY KEY AUTOINCREMENT, collection TEXT NOT NULL, id TEXT NOT NULL);
-- The audit trail: one row per document a write changed (field names as a JSON array, never
-- values) and per account event, written in the write's own transaction. Never changed.
CREATE TABLE IF NOT EXISTS audit(
    seq INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, actor TEXT NOT NULL,
    action TEXT NOT NULL, document TEXT NOT NULL DEFAULT '', fields TEXT NOT NULL DEFAULT '[]');
CREATE INDEX IF NOT EXISTS audit_document ON audit(document, seq);
CREATE TRIGGER IF NOT EXISTS audit_kept BEFORE UPDATE ON audit
BEGIN SELECT RAISE(ABORT, 'audit records cannot be changed'); END;
CREATE TRIGGER IF NOT EXISTS audit_not_removed BEFORE DELETE ON audit
BEGIN SELECT RAISE(ABORT, 'audit records cannot be deleted'); END;
)sql";

// Version 4. The field index held each row's collection, document identifier and field name
// as text, twice (table and value index): 22 fields of 100,000 documents were 4.4 million
// text-keyed B-tree entries. Now a document has an integer key (`doc`, its rowid), a field
// name of a collection has a number (`index_fields`), and the index is one B-tree ordered as
// queries read it, (field, rank, value, doc). A write finds the rows to remove from the fields
// it replaces, so no second B-tree by document is needed. Values without an indexed form
// (null, arrays, maps) are 0 and NaN is -infinity: readers test every result exactly anyway.
const char *const MigrateTo4Sql = R"sql(
CREATE TABLE documents_4(
    doc INTEGER PRIMARY KEY, collection TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL,
    version INTEGER NOT NULL);
INSERT INTO documents_4(collection, id, data, version)
    SELECT collection, id, data, version FROM documents ORDER BY collection, id;
DROP TABLE documents;
ALTER TABLE documents_4 RENAME TO documents;
CREATE UNIQUE INDEX documents_path ON documents(collection, id);
CREATE TABLE index_fields(
    field INTEGER PRIMARY KEY, collection TEXT NOT NULL, name TEXT NOT NULL,
    UNIQUE(collection, name));
INSERT INTO index_fields(collection, name)
    SELECT DISTINCT collection, field FROM field_index ORDER BY collection, field;
CREATE TABLE field_index_4(
    field INTEGER NOT NULL, rank INTEGER NOT NULL, value NOT NULL, doc INTEGER NOT NULL,
    PRIMARY KEY(field, rank, value, doc)) WITHOUT ROWID;
INSERT INTO field_index_4(field, rank, value, doc)
    SELECT n.field, f.rank, coalesce(f.value, CASE f.rank WHEN 2 THEN -9e999 ELSE 0 END), d.doc
    FROM field_index f
    JOIN index_fields n ON n.collection = f.collection AND n.name = f.field
    JOIN documents d ON d.collection = f.collection AND d.id = f.id
    ORDER BY 1, 2, 3, 4;
DROP TABLE field_index;
ALTER TABLE field_index_4 RENAME TO field_index_value;
)sql";

QString actionOf(const DocumentOutcome &outcome) {
    switch (outcome.kind()) {
    case DocumentOutcome::Kind::Create:
        return AuditAction::Create;
    case DocumentOutcome::Kind::Update:
        return AuditAction::Update;
    case DocumentOutcome::Kind::Delete:
        break;
    }
    return AuditAction::Delete;
}

// A JSON array of the names, written directly: a large import records one per document.
QByteArray namesJson(const QStringList &names) {
    QByteArray json = "[";
    for (qsizetype i = 0; i < names.size(); ++i) {
        json += i ? ",\"" : "\"";
        for (const char c : names[i].toUtf8()) {
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (uchar(c) < 0x20) {
                json += "\\u00";
                json += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
}

} // namespace

SqliteEngine::SqliteEngine(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path)) {}

SqliteEngine::~SqliteEngine() {
    // Statements first: a connection with live statements does not close.
    m_selectOne.reset();
    m_selectCollection.reset();
    m_selectRange.reset();
    m_selectRankOnly.reset();
    m_selectOrdered.reset();
    m_upsert.reset();
    m_deleteDoc.reset();
    m_deleteIndex.reset();
    m_deleteIndexOfDoc.reset();
    m_insertIndex.reset();
    m_selectFields.reset();
    m_selectDocs.reset();
    m_indexGenerationStmt.reset();
    m_bumpIndexGeneration.reset();
    m_insertField.reset();
    m_insertChange.reset();
    m_insertChangeAt.reset();
    m_nextChangeSeq.reset();
    m_dropChangesFrom.reset();
    m_changesSince.reset();
    m_maxSeq.reset();
    m_pruneChanges.reset();
    m_dataVersionStmt.reset();
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
    m_insertAudit.reset();
    m_selectAudit.reset();
    m_countRanges.reset();
    sqlite3_close(m_db);
}

QString SqliteEngine::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool SqliteEngine::exec(const char *sql, QString *error) {
    return sqliteExec(m_db, sql, error);
}

QString SqliteEngine::failure() const {
    if (sqlite3_errcode(m_db) == SQLITE_BUSY) {
        return QStringLiteral("store busy: another program is writing to %1; try again")
            .arg(m_path);
    }
    return lastError();
}

namespace {

// The reason when the file at `path` must not be used as a store: it is empty, or it is not
// an SQLite database. Such a file is never opened for writing.
std::optional<QString> refuseFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    if (!info.isFile()) {
        return QStringLiteral("%1 is not a file").arg(path);
    }
    if (info.size() == 0) {
        return QStringLiteral("%1 is an empty file, not a store; it was left as it is").arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    }
    if (file.read(16) != QByteArray("SQLite format 3", 16)) {
        return QStringLiteral("%1 is not a store (not an SQLite database); it was left as it is")
            .arg(path);
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<SqliteEngine> SqliteEngine::open(const QString &path, QString *error,
                                                 StoreOpenMode mode, int busyTimeoutMs) {
    auto refuse = [&](const QString &why) {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    if (auto why = refuseFile(path)) {
        return refuse(*why);
    }
    const bool exists = QFileInfo::exists(path);
    if (!exists && mode == StoreOpenMode::Read) {
        return refuse(
            QStringLiteral("there is no store at %1 (vendara-admin init creates one)").arg(path));
    }
    if (mode != StoreOpenMode::Read) {
        // SQLite would create the file with the umask's mode; its -wal and -shm files follow the
        // database's mode, so one owner-only file keeps all three private.
        QString why;
        if (!PrivateFiles::makeDatabaseFile(path, &why)) {
            Console::line(QStringLiteral("Error : ") + why);
        }
    }
    sqlite3 *db = nullptr;
    const int flags = mode == StoreOpenMode::Read ? SQLITE_OPEN_READONLY
                                                  : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return refuse(QStringLiteral("cannot open %1: %2").arg(path, why));
    }
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db, path));
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (exists) {
        // Another program's database never gets our tables.
        SqliteStatement tables(db, "SELECT count(*), count(*) FILTER (WHERE name IN "
                                   "('meta', 'accounts')) FROM sqlite_master WHERE type = 'table'");
        if (!tables.isValid() || tables.step() != SQLITE_ROW) {
            return refuse(
                QStringLiteral("cannot use %1 as a store: %2").arg(path, engine->failure()));
        }
        if (tables.columnInt(0) > 0 && tables.columnInt(1) == 0) {
            return refuse(QStringLiteral("%1 is another program's SQLite database, not a store; "
                                         "it was left as it is")
                              .arg(path));
        }
    }
    QString why;
    if ((mode != StoreOpenMode::Read &&
         !engine->exec(
             "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536;",
             &why)) ||
        !engine->prepare(mode != StoreOpenMode::Read, &why)) {
        return refuse(QStringLiteral("cannot use %1 as a store: %2").arg(path, why));
    }
    if (mode == StoreOpenMode::Initialize) {
        // A store with damaged pages would still open; say so before anything relies on it.
        SqliteStatement check(db, "PRAGMA integrity_check(5)");
        QStringList problems;
        while (check.isValid() && check.step() == SQLITE_ROW) {
            problems << check.columnText(0);
        }
        if (problems != QStringList{QStringLiteral("ok")}) {
            return refuse(QStringLiteral("%1 is damaged (integrity check: %2); restore it from a "
                                         "backup")
                              .arg(path, problems.isEmpty() ? engine->failure()
                                                            : problems.join(QStringLiteral("; "))));
        }
    }
    return engine;
}

bool SqliteEngine::prepare(bool mayWrite, QString *error) {
    m_mayWrite = mayWrite;
    int version = 0;
    {
        SqliteStatement current(m_db, "SELECT value FROM meta WHERE key = 'schema_version'");
        if (current.isValid() && current.step() == SQLITE_ROW) {
            version = int(current.columnInt(0));
        }
    }
    if (version > SchemaVersion) {
        if (error) {
            *error = QStringLiteral("it was made by a newer version of Vendara Doctor");
        }
        return false;
    }
    if (version < SchemaVersion && !mayWrite) {
        if (error) {
            *error = version == 0 ? QStringLiteral("it holds no documents yet (vendara-admin init "
                                                   "makes it a store)")
                                  : QStringLiteral("it needs vendara-admin init to migrate it");
        }
        return false;
    }
    // The write lock only when the schema must change: readers and writers of an up-to-date
    // store never wait for each other here.
    if (version < SchemaVersion) {
        if (!exec("BEGIN IMMEDIATE")) {
            if (error) {
                *error = failure();
            }
            return false;
        }
        // Read again under the lock: another program may have migrated it meanwhile.
        int found = 0;
        {
            SqliteStatement again(m_db, "SELECT value FROM meta WHERE key = 'schema_version'");
            if (again.isValid() && again.step() == SQLITE_ROW) {
                found = int(again.columnInt(0));
            }
        }
        if (found > SchemaVersion) {
            if (error) {
                *error = QStringLiteral("it was made by a newer version of Vendara Doctor");
            }
            exec("ROLLBACK");
            return false;
        }
        // Each step brings a store of an older version one version on; all in one transaction,
        // so a failed migration leaves the store as it was.
        static_assert(SchemaVersion == 4, "add the migration from the previous version here");
        for (const auto &[target, sql] : {std::pair{2, Version2Sql}, std::pair{4, MigrateTo4Sql}}) {
            if (found < target && !exec(sql, error)) {
                exec("ROLLBACK");
                return false;
            }
        }
        SqliteStatement setVersion(
            m_db, "INSERT OR REPLACE INTO meta(key, value) VALUES ('schema_version', ?1)");
        setVersion.bind(1, qint64(SchemaVersion));
        if (setVersion.step() != SQLITE_DONE) {
            if (error) {
                *error = lastError();
            }
            setVersion.reset();
            exec("ROLLBACK");
            return false;
        }
        setVersion.reset();
        if (!exec("COMMIT", error)) {
            exec("ROLLBACK");
            return false;
        }
    }

    auto make = [this](const char *sql) { return std::make_unique<SqliteStatement>(m_db, sql); };
    m_selectOne = make("SELECT id, data, doc FROM documents WHERE collection = ?1 AND id = ?2");
    m_selectCollection = make("SELECT id, data FROM documents WHERE collection = ?1 ORDER BY id");
    // Rows come in the index's order.
    m_selectRange = make("SELECT d.id, d.data FROM field_index_value f JOIN documents d "
                         "ON d.doc = f.doc WHERE f.field = ?1 AND f.rank = ?2 "
                         "AND f.value >= ?3 AND f.value < ?4 ORDER BY f.value, f.doc");
    m_selectRankOnly = make("SELECT d.id, d.data FROM field_index_value f JOIN documents d "
                            "ON d.doc = f.doc WHERE f.field = ?1 AND f.rank = ?2");
    m_selectOrdered = make("SELECT d.id, d.data FROM field_index_value f JOIN documents d "
                           "ON d.doc = f.doc WHERE f.field = ?1 ORDER BY f.rank, f.value, f.doc");
    m_selectDocs = make("SELECT doc, data FROM documents WHERE collection = ?1");
    m_upsert = make(
        "INSERT INTO documents(collection, id, data, version) VALUES (?1, ?2, ?3, 1) "
        "ON CONFLICT(collection, id) DO UPDATE SET data = excluded.data, version = version + 1 "
        "RETURNING doc");
    m_deleteDoc = make("DELETE FROM documents WHERE collection = ?1 AND id = ?2 RETURNING doc");
    m_deleteIndex = make("DELETE FROM field_index_value "
                         "WHERE field = ?1 AND rank = ?2 AND value = ?3 AND doc = ?4");
    m_deleteIndexOfDoc = make("DELETE FROM field_index_value WHERE doc = ?1 AND field IN "
                              "(SELECT field FROM index_fields WHERE collection = ?2)");
    m_insertIndex = make("INSERT OR REPLACE INTO field_index_value(field, rank, value, doc) "
                         "VALUES (?1, ?2, ?3, ?4)");
    m_selectFields = make("SELECT name, field FROM index_fields WHERE collection = ?1");
    m_indexGenerationStmt =
        make("SELECT coalesce((SELECT value FROM meta WHERE key = 'index_generation'), 0)");
    m_bumpIndexGeneration = make("INSERT INTO meta(key, value) VALUES ('index_generation', 1) "
                                 "ON CONFLICT(key) DO UPDATE SET value = value + 1");
    m_insertField =
        make("INSERT INTO index_fields(collection, name) VALUES (?1, ?2) RETURNING field");
    m_insertChange = make("INSERT INTO changes(collection, id) VALUES (?1, ?2)");
    m_insertChangeAt = make("INSERT INTO changes(seq, collection, id) VALUES (?1, ?2, ?3)");
    m_nextChangeSeq =
        make("SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'changes'), 0) + 1");
    m_changesSince = make("SELECT seq, collection, id FROM changes WHERE seq > ?1 ORDER BY seq");
    m_maxSeq = make("SELECT coalesce(max(seq), 0) FROM changes");
    m_pruneChanges = make("DELETE FROM changes WHERE seq <= ?1");
    m_dropChangesFrom = make("DELETE FROM changes WHERE seq >= ?1");
    m_dataVersionStmt = make("PRAGMA data_version");
    m_begin = make("BEGIN IMMEDIATE");
    m_commit = make("COMMIT");
    m_rollback = make("ROLLBACK");
    m_insertAudit =
        make("INSERT INTO audit(at, actor, action, document, fields) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_selectAudit = make("SELECT at, actor, action, document, fields FROM audit "
                         "WHERE at >= ?1 AND (?2 = '' OR document = ?2) ORDER BY seq");
    // Counts per range, one statement for all the ranges: ?3 is the bounds as a JSON array;
    // each range is a scan of the field index between two keys, no document is read.
    m_countRanges = make("WITH bounds(i, lo, hi) AS ("
                         "SELECT key, value, lead(value) OVER (ORDER BY key) FROM json_each(?3)) "
                         "SELECT b.i, count(f.doc) FROM bounds b LEFT JOIN field_index_value f "
                         "ON f.field = ?1 AND f.rank = ?2 AND f.value >= b.lo AND f.value < b.hi "
                         "WHERE b.hi IS NOT NULL GROUP BY b.i ORDER BY b.i");
    for (auto *statement : {&m_selectOne,
                            &m_selectCollection,
                            &m_selectRange,
                            &m_selectRankOnly,
                            &m_selectOrdered,
                            &m_upsert,
                            &m_deleteDoc,
                            &m_deleteIndex,
                            &m_deleteIndexOfDoc,
                            &m_insertIndex,
                            &m_selectFields,
                            &m_insertField,
                            &m_selectDocs,
                            &m_indexGenerationStmt,
                            &m_bumpIndexGeneration,
                            &m_insertChange,
                            &m_insertChangeAt,
                            &m_nextChangeSeq,
                            &m_dropChangesFrom,
                            &m_changesSince,
                            &m_maxSeq,
                            &m_pruneChanges,
                            &m_dataVersionStmt,
                            &m_begin,
                            &m_commit,
                            &m_rollback,
                            &m_insertAudit,
                            &m_selectAudit,
                            &m_countRanges}) {
        if (!(*statement)->isValid()) {
            if (error) {
                *error = lastError();
            }
            return false;
        }
    }
    SqliteReset resetMax(*m_maxSeq);
    if (m_maxSeq->step() == SQLITE_ROW) {
        m_lastSeq = m_maxSeq->columnInt(0);
    }
    return true;
}

void SqliteEngine::startWatching(int intervalMs) {
    if (m_watch) {
        return;
    }
    m_watch = new QTimer(this);
    m_watch->setInterval(intervalMs);
    QObject::connect(m_watch, &QTimer::timeout, this, [this] {
        if (m_live.isEmpty() && m_liveCounts.isEmpty()) {
            return;
        }
        qint64 version = -1;
        {
            SqliteReset reset(*m_dataVersionStmt);
            if (m_dataVersionStmt->step() == SQLITE_ROW) {
                version = m_dataVersionStmt->columnInt(0);
            }
        }
        if (version != m_dataVersion) {
            m_dataVersion = version;
            processChanges();
        }
    });
    m_watch->start();
}

std::optional<std::vector<DocumentSnapshot>> SqliteEngine::read(const Query &query, QString *error,
                                                                std::size_t *damaged) {
    SqliteStatement *statement = nullptr;
    switch (query.kind) {
    case Query::Kind::Document:
        statement = m_selectOne.get();
        statement->bind(1, query.collection).bind(2, query.documentId);
        break;
    case Query::Kind::Collection:
        statement = m_selectCollection.get();
        statement->bind(1, query.collection);
        break;
    case Query::Kind::Ordered:
    case Query::Kind::Range: {
        const auto field = indexedField(query.collection, query.field);
        if (!field) {
            // No index of this field (yet): every document of the collection, tested below.
            statement = m_selectCollection.get();
            statement->bind(1, query.collection);
            break;
        }
        if (query.kind == Query::Kind::Ordered) {
            statement = m_selectOrdered.get();
            statement->bind(1, *field);
            break;
        }
        const int rank = query.lower.typeOrder();
        // Nulls, arrays and maps have no indexed value: take every field of that type and
        // let the query decide.
        const bool indexed = rank >= 1 && rank <= 5;
        statement = indexed ? m_selectRange.get() : m_selectRankOnly.get();
        statement->bind(1, *field).bind(2, qint64(rank));
        if (indexed) {
            statement->bindIndexValue(3, query.lower).bindIndexValue(4, query.upper);
        }
        break;
    }
    }
    SqliteReset reset(*statement);
    // Sized as the last read of many on this connection's thread (up to a few thousand):
    // growing a day's results step by step makes the allocator sweep its small free blocks
    // at each step.
    thread_local std::size_t lastSize = 0;
    const bool many = query.kind != Query::Kind::Document;
    int rc = SQLITE_DONE;
    std::size_t rows = 0;
    // Decoded in place: every value built is a copy.
    auto documents = queryResults(
        query,
        [&](QString &id, QByteArray &bytes) {
            if ((rc = statement->step()) != SQLITE_ROW) {
                return false;
            }
            ++rows;
            id = statement->columnText(0);
            bytes = statement->columnBlobView(1);
            return true;
        },
        damaged, many ? std::min<std::size_t>(lastSize, 4096) : 0);
    if (rc != SQLITE_DONE) {
        if (error) {
            *error = failure();
        }
        return std::nullopt;
    }
    if (many) {
        lastSize = rows;
    }
    return documents;
}

namespace {

QString jsonArray(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<std::vector<qint64>> SqliteEngine::count(const CountQuery &query, QString *error) {
    std::vector<qint64> counts(query.bounds.size() - 1, 0);
    const auto field = indexedField(query.collection, query.field);
    if (!field) {
        // No index of the field and none can be made now (a read-only or busy store): the
        // documents of the whole span, placed by their value.
        Query span;
        span.kind = Query::Kind::Range;
        span.collection = query.collection;
        span.field = query.field;
        span.lower = query.bounds.front();
        span.upper = query.bounds.back();
        span.fields = {query.field};
        auto documents = read(span, error);
        if (!documents) {
            return std::nullopt;
        }
        for (const DocumentSnapshot &document : *documents) {
            const Value &value = *document.field(query.field);
            const auto after = std::upper_bound(query.bounds.begin(), query.bounds.end(), value);
            ++counts[size_t(after - query.bounds.begin() - 1)];
        }
        return counts;
    }
    QJsonArray bounds;
    for (const Value &bound : query.bounds) {
        switch (bound.type()) {
        case Value::Type::Timestamp:
            bounds.append(QJsonValue(bound.toTimestamp()->micros));
            break;
        case Value::Type::Integer:
            bounds.append(QJsonValue(*bound.toInteger()));
            break;
        default:
            bounds.append(*bound.toString());
            break;
        }
    }
    SqliteStatement &statement = *m_countRanges;
    SqliteReset reset(statement);
    statement.bind(1, *field)
        .bind(2, qint64(query.bounds.front().typeOrder()))
        .bind(3, jsonArray(bounds));
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
        const qint64 range = statement.columnInt(0);
        if (range >= 0 && range < qint64(counts.size())) {
            counts[size_t(range)] = statement.columnInt(1);
        }
    }
    if (rc != SQLITE_DONE) {
        if (error) {
            *error = failure();
        }
        return std::nullopt;
    }
    return counts;
}

void SqliteEngine::listenCounts(quint64 listenerId, const CountQuery &query) {
    QString error;
    auto counts = count(query, &error);
    if (!counts) {
        if (m_sinks.error) {
            m_sinks.error(listenerId, StoreError{error});
        }
        return;
    }
    m_liveCounts.insert(listenerId, {query, *counts});
    if (m_sinks.counts) {
        m_sinks.counts(listenerId, std::move(*counts));
    }
}

void SqliteEngine::recount(const QSet<QString> &collections) {
    for (auto it = m_liveCounts.begin(); it != m_liveCounts.end(); ++it) {
        if (!collections.isEmpty() && !collections.contains(it->query.collection)) {
            continue;
        }
        QString error;
        auto counts = count(it->query, &error);
        if (!counts) {
            if (m_sinks.error) {
                m_sinks.error(it.key(), StoreError{error});
            }
            continue;
        }
        if (*counts != it->counts) {
            it->counts = *counts;
            if (m_sinks.counts) {
                m_sinks.counts(it.key(), std::move(*counts));
            }
        }
    }
}

void SqliteEngine::listen(quint64 listenerId, const Query &query) {
    auto live = std::make_shared<LiveQuery>(query);
    QString error;
    auto documents = read(query, &error);
    if (!documents) {
        if (m_sinks.error) {
            m_sinks.error(listenerId, StoreError{error});
        }
        return;
    }
    m_live.insert(listenerId, live);
    if (auto snapshot = live->reset(std::move(*documents)); snapshot && m_sinks.snapshot) {
        m_sinks.snapshot(listenerId, std::move(*snapshot));
    }
}

void SqliteEngine::stopListening(quint64 listenerId) {
    m_live.remove(listenerId);
    m_liveCounts.remove(listenerId);
}

std::optional<Value::Map> SqliteEngine::readForWrite(const DocumentRef &ref, bool *failed,
                                                     bool *damaged) {
    SqliteReset reset(*m_selectOne);
    m_selectOne->bind(1, ref.collection).bind(2, ref.id);
    const int rc = m_selectOne->step();
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        *failed = true;
        return std::nullopt;
    }
    auto data = ValueCodec::decodeMap(m_selectOne->columnBlob(1));
    if (!data) {
        *damaged = true;
        return Value::Map{};
    }
    return data;
}

namespace {

// Fields whose index rows stay as they are: same type order and, where it is indexed, the
// same value.
bool sameIndexKey(const Value &a, const Value &b) {
    const int rank = a.typeOrder();
    if (rank != b.typeOrder()) {
        return false;
    }
    return rank == 0 || rank > 5 || a == b;
}

} // namespace

void SqliteEngine::checkIndexGeneration() {
    SqliteReset reset(*m_indexGenerationStmt);
    const qint64 generation =
        m_indexGenerationStmt->step() == SQLITE_ROW ? m_indexGenerationStmt->columnInt(0) : -1;
    if (generation != m_indexGeneration) {
        m_indexedFields.clear();
        m_indexGeneration = generation;
    }
}

const QHash<QString, qint64> *SqliteEngine::indexedFields(const QString &collection) {
    if (auto it = m_indexedFields.constFind(collection); it != m_indexedFields.constEnd()) {
        return &*it;
    }
    QHash<QString, qint64> fields;
    SqliteReset reset(*m_selectFields);
    m_selectFields->bind(1, collection);
    int rc;
    while ((rc = m_selectFields->step()) == SQLITE_ROW) {
        fields.insert(m_selectFields->columnText(0), m_selectFields->columnInt(1));
    }
    if (rc != SQLITE_DONE) {
        return nullptr;
    }
    return &*m_indexedFields.insert(collection, std::move(fields));
}

std::optional<qint64> SqliteEngine::indexedField(const QString &collection, const QString &name) {
    checkIndexGeneration();
    if (const auto *fields = indexedFields(collection)) {
        if (auto it = fields->constFind(name); it != fields->constEnd()) {
            return *it;
        }
    }
    return m_mayWrite ? indexField(collection, name) : std::nullopt;
}

std::optional<qint64> SqliteEngine::indexField(const QString &collection, const QString &name) {
    {
        SqliteReset reset(*m_begin);
        if (m_begin->step() != SQLITE_DONE) {
            return std::nullopt; // busy: this read goes without the index
        }
    }
    auto rollback = [this] {
        SqliteReset reset(*m_rollback);
        m_rollback->step();
        m_indexedFields.clear();
        m_indexGeneration = -1;
        return std::nullopt;
    };
    // Another program may have indexed it meanwhile.
    checkIndexGeneration();
    const auto *fields = indexedFields(collection);
    if (!fields) {
        return rollback();
    }
    std::optional<qint64> field;
    if (auto it = fields->constFind(name); it != fields->constEnd()) {
        field = *it;
    } else {
        {
            SqliteReset reset(*m_insertField);
            m_insertField->bind(1, collection).bind(2, name);
            if (m_insertField->step() != SQLITE_ROW) {
                return rollback();
            }
            field = m_insertField->columnInt(0);
        }
        std::vector<IndexRow> rows;
        {
            SqliteReset reset(*m_selectDocs);
            m_selectDocs->bind(1, collection);
            int rc;
            while ((rc = m_selectDocs->step()) == SQLITE_ROW) {
                // A document that cannot be read has no fields to find (reads skip it too).
                const auto data = ValueCodec::decodeMap(m_selectDocs->columnBlob(1));
                if (!data) {
                    continue;
                }
                if (auto value = data->find(name); value != data->end()) {
                    rows.push_back({*field, value->second.typeOrder(),
                                    SqliteIndexKey::of(value->second), m_selectDocs->columnInt(0)});
                }
            }
            if (rc != SQLITE_DONE) {
                return rollback();
            }
        }
        SqliteReset reset(*m_bumpIndexGeneration);
        if (!insertIndexRows(rows) || m_bumpIndexGeneration->step() != SQLITE_DONE) {
            return rollback();
        }
    }
    {
        SqliteReset reset(*m_commit);
        if (m_commit->step() != SQLITE_DONE) {
            return rollback();
        }
    }
    return field;
}

bool SqliteEngine::writeDocument(const DocumentOutcome &outcome, bool damaged,
                                 std::vector<IndexRow> &added, bool recordChange) {
    const DocumentRef &ref = outcome.ref;
    qint64 doc = 0;
    {
        SqliteStatement &statement = outcome.after ? *m_upsert : *m_deleteDoc;
        SqliteReset reset(statement);
        statement.bind(1, ref.collection).bind(2, ref.id);
        if (outcome.after) {
            statement.bindBlob(3, outcome.encoded.isNull() ? ValueCodec::encodeMap(*outcome.after)
                                                           : outcome.encoded);
        }
        int rc = statement.step();
        if (rc == SQLITE_ROW) {
            doc = statement.columnInt(0);
            rc = statement.step();
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    static const Value::Map none;
    // A damaged document's fields are unknown: its rows go by its key.
    const Value::Map &before = outcome.before && !damaged ? *outcome.before : none;
    const Value::Map &after = outcome.after ? *outcome.after : none;
    if (damaged) {
        SqliteReset reset(*m_deleteIndexOfDoc);
        m_deleteIndexOfDoc->bind(1, doc).bind(2, ref.collection);
        if (m_deleteIndexOfDoc->step() != SQLITE_DONE) {
            return false;
        }
    }
    // Only the rows of indexed fields that changed are touched.
    const QHash<QString, qint64> *indexed = indexedFields(ref.collection);
    if (!indexed) {
        return false;
    }
    // A collection has few indexed fields: each is looked up in the two states.
    for (auto field = indexed->constBegin(); field != indexed->constEnd(); ++field) {
        const auto was = before.find(field.key());
        const auto now = after.find(field.key());
        const bool hadRow = was != before.end();
        const bool hasRow = now != after.end();
        if (hadRow && hasRow && sameIndexKey(was->second, now->second)) {
            continue;
        }
        if (hadRow) {
            const Value &value = was->second;
            const SqliteIndexKey key = SqliteIndexKey::of(value);
            SqliteReset reset(*m_deleteIndex);
            m_deleteIndex->bind(1, field.value())
                .bind(2, qint64(value.typeOrder()))
                .bindIndexKey(3, key)
                .bind(4, doc);
            if (m_deleteIndex->step() != SQLITE_DONE) {
                return false;
            }
        }
        if (hasRow) {
            const Value &value = now->second;
            added.push_back({field.value(), value.typeOrder(), SqliteIndexKey::of(value), doc});
        }
    }
    if (!recordChange) {
        return true;
    }
    SqliteReset reset(*m_insertChange);
    m_insertChange->bind(1, ref.collection).bind(2, ref.id);
    return m_insertChange->step() == SQLITE_DONE;
}

bool SqliteEngine::insertIndexRows(std::vector<IndexRow> &rows) {
    // In the index's own order, so that each row lands beside the one before: a large batch
    // appends to the B-tree's pages instead of touching one page per field per document.
    std::sort(rows.begin(), rows.end(), [](const IndexRow &a, const IndexRow &b) {
        if (a.field != b.field) {
            return a.field < b.field;
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        if (a.value < b.value) {
            return true;
        }
        if (b.value < a.value) {
            return false;
        }
        return a.doc < b.doc;
    });
    for (const IndexRow &row : rows) {
        SqliteReset reset(*m_insertIndex);
        m_insertIndex->bind(1, row.field)
            .bind(2, qint64(row.rank))
            .bindIndexKey(3, row.value)
            .bind(4, row.doc);
        if (m_insertIndex->step() != SQLITE_DONE) {
            return false;
        }
    }
    return true;
}

std::optional<StoreError> SqliteEngine::commit(WriteBatch batch, const QString &actor) {
    WriteBatchParts parts(std::move(batch));
    return commitParts(parts, actor);
}

std::optional<StoreError> SqliteEngine::commitParts(WriteBatchParts &parts, const QString &actor) {
    {
        SqliteReset reset(*m_begin);
        if (m_begin->step() != SQLITE_DONE) {
            parts.fail();
            return StoreError{failure()};
        }
    }
    auto rollback = [this, &parts](StoreError error) {
        parts.fail();
        SqliteReset reset(*m_rollback);
        m_rollback->step();
        // What this transaction read of the index's fields may be gone with it.
        m_indexedFields.clear();
        m_indexGeneration = -1;
        return error;
    };
    // The fields another program indexed since the last look are written too.
    checkIndexGeneration();
    const std::optional<qint64> firstSeq = nextChangeSeq();
    if (!firstSeq) {
        return rollback(StoreError{lastError()});
    }
    const qint64 now = Timestamp::now().micros;
    const QString who = actor.isEmpty() ? QStringLiteral("unknown") : actor;
    // Beyond what other programs keep, one change record stands for the whole write.
    bool large = false;
    qint64 written = 0;
    DocumentRef last;
    // Documents of one kind name the same fields: their audit text is made once.
    QStringList lastFields;
    QByteArray fieldsJson;
    while (std::optional<WriteBatch> part = parts.next()) {
        std::vector<DocumentOutcome> outcomes;
        QSet<QString> damaged;
        auto refused = planBatch(
            std::move(*part),
            [this, &damaged](const DocumentRef &ref) {
                StoredDocument stored;
                bool failed = false;
                stored.fields = readForWrite(ref, &failed, &stored.damaged);
                if (failed) {
                    stored.error = StoreError{lastError()};
                }
                if (stored.damaged) {
                    damaged.insert(ref.path());
                }
                return stored;
            },
            outcomes);
        if (refused) {
            return rollback(*refused);
        }
        if (!large && written + qint64(outcomes.size()) > ChangesKept) {
            // The records of the parts before go: the one record stands for them too.
            large = true;
            if (written > 0) {
                SqliteReset reset(*m_dropChangesFrom);
                if (m_dropChangesFrom->bind(1, *firstSeq).step() != SQLITE_DONE) {
                    return rollback(StoreError{lastError()});
                }
            }
        }
        std::vector<IndexRow> added;
        for (DocumentOutcome &outcome : outcomes) {
            const bool wasDamaged = !damaged.isEmpty() && damaged.contains(outcome.ref.path());
            if (fieldsJson.isNull() || outcome.fields != lastFields) {
                fieldsJson = namesJson(outcome.fields);
                lastFields = outcome.fields;
            }
            if (!writeDocument(outcome, wasDamaged, added, !large) ||
                !insertAudit(now, who, actionOf(outcome), outcome.ref.path(), fieldsJson)) {
                return rollback(StoreError{lastError()});
            }
        }
        if (!insertIndexRows(added)) {
            return rollback(StoreError{lastError()});
        }
        written += qint64(outcomes.size());
        if (!outcomes.empty()) {
            last = outcomes.back().ref;
        }
        // Written: the maker frees the part's values (they were made on its thread).
        parts.giveBack(std::make_shared<std::vector<DocumentOutcome>>(std::move(outcomes)));
    }
    if (auto refusal = parts.refusal()) {
        return rollback(*refusal);
    }
    if (large && !recordLargeChange(*firstSeq, last, written)) {
        return rollback(StoreError{lastError()});
    }
    {
        SqliteReset reset(*m_commit);
        if (m_commit->step() != SQLITE_DONE) {
            return rollback(StoreError{failure()});
        }
    }
    processChanges();
    return std::nullopt;
}

std::optional<qint64> SqliteEngine::nextChangeSeq() {
    SqliteReset reset(*m_nextChangeSeq);
    if (m_nextChangeSeq->step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return m_nextChangeSeq->columnInt(0);
}

bool SqliteEngine::recordLargeChange(qint64 firstSeq, const DocumentRef &last, qint64 documents) {
    SqliteReset reset(*m_insertChangeAt);
    m_insertChangeAt->bind(1, firstSeq + documents - 1).bind(2, last.collection).bind(3, last.id);
    return m_insertChangeAt->step() == SQLITE_DONE;
}

bool SqliteEngine::insertAudit(qint64 at, const QString &actor, const QString &action,
                               const QString &document, const QByteArray &fieldsJson) {
    SqliteReset reset(*m_insertAudit);
    m_insertAudit->bind(1, at).bind(2, actor).bind(3, action).bind(4, document);
    m_insertAudit->bindUtf8(5, fieldsJson);
    return m_insertAudit->step() == SQLITE_DONE;
}

std::optional<StoreError> SqliteEngine::recordAccountEvent(const AuditRecord &record) {
    if (!insertAudit(record.at.micros, record.actor, record.action, QString(), "[]")) {
        return StoreError{lastError()};
    }
    return std::nullopt;
}

std::optional<std::vector<AuditRecord>> SqliteEngine::readAudit(const AuditFilter &filter,
                                                                QString *error) {
    SqliteReset reset(*m_selectAudit);
    m_selectAudit->bind(1, filter.since ? filter.since->micros : std::numeric_limits<qint64>::min())
        .bind(2, filter.document);
    std::vector<AuditRecord> records;
    int rc;
    while ((rc = m_selectAudit->step()) == SQLITE_ROW) {
        AuditRecord record;
        record.at = Timestamp{m_selectAudit->columnInt(0)};
        record.actor = m_selectAudit->columnText(1);
        record.action = m_selectAudit->columnText(2);
        record.document = m_selectAudit->columnText(3);
        for (const QJsonValue &name :
             QJsonDocument::fromJson(m_selectAudit->columnText(4).toUtf8()).array()) {
            record.fields << name.toString();
        }
        records.push_back(std::move(record));
    }
    if (rc != SQLITE_DONE) {
        *error = lastError();
        return std::nullopt;
    }
    return records;
}

std::optional<DocumentSnapshot> SqliteEngine::readDocument(const QString &collection,
                                                           const QString &id) {
    SqliteReset reset(*m_selectOne);
    m_selectOne->bind(1, collection).bind(2, id);
    const int rc = m_selectOne->step();
    if (rc == SQLITE_DONE) {
        return DocumentSnapshot(id, Value());
    }
    if (rc != SQLITE_ROW) {
        return std::nullopt;
    }
    auto data = ValueCodec::decode(m_selectOne->columnBlob(1));
    if (!data || !data->map()) {
        return DocumentSnapshot(id, Value());
    }
    return DocumentSnapshot(id, std::move(*data));
}

void SqliteEngine::processChanges() {
    if (m_live.isEmpty() && m_liveCounts.isEmpty()) {
        // Nobody listens or counts: only where the changes end matters (a large import writes
        // 100,000).
        qint64 last = m_lastSeq;
        {
            SqliteReset reset(*m_maxSeq);
            if (m_maxSeq->step() == SQLITE_ROW) {
                last = m_maxSeq->columnInt(0);
            }
        }
        if (last > m_lastSeq) {
            pruneChanges(m_lastSeq, last);
            m_lastSeq = last;
        }
        return;
    }
    QHash<QString, QSet<QString>> changed; // collection -> ids
    qint64 first = -1;
    qint64 last = m_lastSeq;
    {
        SqliteReset reset(*m_changesSince);
        m_changesSince->bind(1, m_lastSeq);
        while (m_changesSince->step() == SQLITE_ROW) {
            const qint64 seq = m_changesSince->columnInt(0);
            if (first < 0) {
                first = seq;
            }
            last = seq;
            changed[m_changesSince->columnText(1)].insert(m_changesSince->columnText(2));
        }
    }
    if (first < 0) {
        return;
    }
    const bool missedSome = first != m_lastSeq + 1;
    const qint64 previous = m_lastSeq;
    m_lastSeq = last;
    pruneChanges(previous, last);
    if (missedSome) {
        refreshAll();
        recount({});
        return;
    }
    if (!m_liveCounts.isEmpty()) {
        QSet<QString> collections;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            collections.insert(it.key());
        }
        recount(collections);
    }
    // Read each changed document once, then give every interested query its batch.
    QHash<QString, std::vector<DocumentSnapshot>> states;
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        const QString &collection = it.value()->query().collection;
        auto ids = changed.constFind(collection);
        if (ids == changed.constEnd()) {
            continue;
        }
        if (!states.contains(collection)) {
            std::vector<DocumentSnapshot> &batch = states[collection];
            for (const QString &id : *ids) {
                if (auto document = readDocument(collection, id)) {
                    batch.push_back(std::move(*document));
                }
            }
        }
        if (auto snapshot = it.value()->apply(states[collection]); snapshot && m_sinks.snapshot) {
            m_sinks.snapshot(it.key(), std::move(*snapshot));
        }
    }
}

void SqliteEngine::pruneChanges(qint64 previous, qint64 last) {
    if (last / 1000 != previous / 1000 && last > ChangesKept) {
        SqliteReset reset(*m_pruneChanges);
        m_pruneChanges->bind(1, last - ChangesKept);
        m_pruneChanges->step();
    }
}

void SqliteEngine::refreshAll() {
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        QString error;
        auto documents = read(it.value()->query(), &error);
        if (!documents) {
            if (m_sinks.error) {
                m_sinks.error(it.key(), StoreError{error});
            }
            continue;
        }
        if (auto snapshot = it.value()->reset(std::move(*documents));
            snapshot && m_sinks.snapshot) {
            m_sinks.snapshot(it.key(), std::move(*snapshot));
        }
    }
}

} // namespace vendara
