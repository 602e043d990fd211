#include "store/sqlite/SqliteEngine.h"

#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"
#include "store/sqlite/SqliteSchema.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace vendara {

// Only stores the handle; open() calls prepare() before the engine is handed out.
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
    m_audit.reset();
    m_countRanges.reset();
    sqlite3_close(m_db);
}

QString SqliteEngine::lastError() const {
    // The message of the connection's most recent failing call, so it only means something right
    // after one.
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool SqliteEngine::exec(const char *sql, QString *error) {
    return sqliteExec(m_db, sql, error);
}

// Unlike lastError(), the message is built by sqliteFailure with the file's path.
QString SqliteEngine::failure() const {
    return sqliteFailure(m_db, m_path);
}

namespace {

// The reason when the file at `path` must not be used as a store: it is empty, or it is not
// an SQLite database. Such a file is never opened for writing.
std::optional<QString> refuseFile(const QString &path) {
    const QFileInfo info(path);
    // A missing file passes here; open() decides from the mode whether it may be created.
    if (!info.exists()) {
        return std::nullopt;
    }
    if (!info.isFile()) {
        return QStringLiteral("%1 is not a file").arg(path);
    }
    // Checked before the header is read, so an empty file gets its own message.
    if (info.size() == 0) {
        return QStringLiteral("%1 is an empty file, not a store; it was left as it is").arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    }
    // The 16 bytes include the literal's trailing NUL, matching SQLite's file header; a file
    // shorter than 16 bytes reads fewer and also fails.
    if (file.read(16) != QByteArray("SQLite format 3", 16)) {
        return QStringLiteral("%1 is not a store (not an SQLite database); it was left as it is")
            .arg(path);
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<SqliteEngine> SqliteEngine::open(const QString &path, QString *error,
                                                 StoreOpenMode mode, int busyTimeoutMs) {
    // Returns nullptr so that each refusal is a single return; a null `error` is left alone.
    auto refuse = [&](const QString &why) {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    if (auto why = refuseFile(path)) {
        return refuse(*why);
    }
    // If the file exists, refuseFile has already seen it as a regular, non-empty SQLite file.
    const bool exists = QFileInfo::exists(path);
    if (!exists && mode == StoreOpenMode::Read) {
        return refuse(
            QStringLiteral("there is no store at %1 (vendara-admin init creates one)").arg(path));
    }
    if (mode != StoreOpenMode::Read) {
        // SQLite would create the file with the umask's mode; its -wal and -shm files follow the
        // database's mode, so one owner-only file keeps all three private.
        QString why;
        // A failure is printed but does not stop the open; SQLite then creates the file itself.
        if (!PrivateFiles::makeDatabaseFile(path, &why)) {
            Console::line(QStringLiteral("Error : ") + why);
        }
    }
    sqlite3 *db = nullptr;
    const int flags = mode == StoreOpenMode::Read ? SQLITE_OPEN_READONLY
                                                  : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX turns off SQLite's locking inside the connection, so the connection must never be
    // used from two threads at once.
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // On failure SQLite may still return a handle that carries the message and must be closed;
        // a null handle means it could not allocate one.
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return refuse(QStringLiteral("cannot open %1: %2").arg(path, why));
    }
    // Made at once, so every later refusal closes the connection through the engine's destructor.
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
        // A file whose only table is named items counts 1 and 0 and is refused; a database with no
        // tables, or with meta or accounts, goes on.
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
        // integrity_check(5) returns the single row ok, or up to five rows that describe problems.
        while (check.isValid() && check.step() == SQLITE_ROW) {
            problems << check.columnText(0);
        }
        // No rows at all, when the check could not run, also refuses, with the connection's
        // failure as the reason.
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
    // The schema comes first, because a statement that names a table not yet created fails to
    // prepare.
    if (!SqliteSchema::prepare(m_db, m_path, mayWrite, error)) {
        return false;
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
    // A new document starts at version 1 and each overwrite adds one; RETURNING doc gives the
    // row's key for index upkeep in both cases.
    m_upsert = make(
        "INSERT INTO documents(collection, id, data, version) VALUES (?1, ?2, ?3, 1) "
        "ON CONFLICT(collection, id) DO UPDATE SET data = excluded.data, version = version + 1 "
        "RETURNING doc");
    m_deleteDoc = make("DELETE FROM documents WHERE collection = ?1 AND id = ?2 RETURNING doc");
    m_deleteIndex = make("DELETE FROM field_index_value "
                         "WHERE field = ?1 AND rank = ?2 AND value = ?3 AND doc = ?4");
    m_deleteIndexOfDoc = make("DELETE FROM field_index_value WHERE doc = ?1 AND field IN "
                              "(SELECT field FROM index_fields WHERE collection = ?2)");
    // OR REPLACE makes a row that breaks a uniqueness rule replace the old row instead of failing
    // the insert.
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
    // sqlite_sequence holds the highest seq ever handed out, so the next seq stays past rows that
    // pruning deleted; with no entry yet, the first seq is 1.
    m_nextChangeSeq =
        make("SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'changes'), 0) + 1");
    m_changesSince = make("SELECT seq, collection, id FROM changes WHERE seq > ?1 ORDER BY seq");
    m_maxSeq = make("SELECT coalesce(max(seq), 0) FROM changes");
    m_pruneChanges = make("DELETE FROM changes WHERE seq <= ?1");
    m_dropChangesFrom = make("DELETE FROM changes WHERE seq >= ?1");
    // data_version changes when another connection commits to the file, which is what the watch
    // timer compares.
    m_dataVersionStmt = make("PRAGMA data_version");
    // IMMEDIATE takes the write lock at BEGIN, so a busy store is met there, under the busy
    // timeout, rather than halfway through a transaction.
    m_begin = make("BEGIN IMMEDIATE");
    m_commit = make("COMMIT");
    m_rollback = make("ROLLBACK");
    m_audit = std::make_unique<SqliteAuditTrail>(m_db);
    // Counts per range, one statement for all the ranges: ?3 is the bounds as a JSON array;
    // each range is a scan of the field index between two keys, no document is read.
    m_countRanges = make("WITH bounds(i, lo, hi) AS ("
                         "SELECT key, value, lead(value) OVER (ORDER BY key) FROM json_each(?3)) "
                         "SELECT b.i, count(f.doc) FROM bounds b LEFT JOIN field_index_value f "
                         "ON f.field = ?1 AND f.rank = ?2 AND f.value >= b.lo AND f.value < b.hi "
                         "WHERE b.hi IS NOT NULL GROUP BY b.i ORDER BY b.i");
    // Every statement is checked, and the first invalid one stops prepare() with the connection's
    // message, which still describes that failure.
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
                            &m_countRanges}) {
        if (!(*statement)->isValid()) {
            if (error) {
                *error = lastError();
            }
            return false;
        }
    }
    // The audit trail is checked separately because its statements are inside it.
    if (!m_audit->isValid()) {
        if (error) {
            *error = lastError();
        }
        return false;
    }
    // m_lastSeq starts at the newest change present (0 for an empty table), so changes made before
    // this open are never delivered as new.
    SqliteReset resetMax(*m_maxSeq);
    if (m_maxSeq->step() == SQLITE_ROW) {
        m_lastSeq = m_maxSeq->columnInt(0);
    }
    return true;
}

} // namespace vendara
