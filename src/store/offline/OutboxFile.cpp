#include "store/offline/OutboxFile.h"

#include "store/sqlite/SqliteStatement.h"

#include <sqlite3.h>

namespace vendara {

namespace {

// Exclusive, and the write lock taken at open: a second program on the same data folder
// would send the same changes, so it is refused here. FULL: each change is synced to disk when
// it is kept.
constexpr const char *Pragmas =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";

// IF NOT EXISTS keeps the rows of an existing file when it is reopened. AUTOINCREMENT never reuses
// a sequence, even after the highest row is deleted, so a new change always sorts after every
// earlier one. Because of UNIQUE, a second insert with the same key fails and append() returns
// nullopt.
constexpr const char *SchemaSql = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS outbox (
    sequence INTEGER PRIMARY KEY AUTOINCREMENT,
    key TEXT NOT NULL UNIQUE,
    batch BLOB NOT NULL,
    actor TEXT NOT NULL
);
COMMIT;
)sql";

} // namespace

std::unique_ptr<OutboxFile> OutboxFile::open(const QString &path, QString *error) {
    // The changes waiting are patients' records: owner-only, whatever the umask.
    QString why;
    sqlite3 *db = openPrivateSqlite(path, Pragmas, SchemaSql, &why);
    if (!db) {
        if (error) {
            *error = QStringLiteral("cannot open the outbox %1: %2").arg(path, why);
        }
        return nullptr;
    }
    return std::unique_ptr<OutboxFile>(new OutboxFile(path, db));
}

OutboxFile::OutboxFile(QString path, sqlite3 *db)
    : m_path(std::move(path))
    , m_db(db)
    , m_insert(std::make_unique<SqliteStatement>(
          db, "INSERT INTO outbox (key, batch, actor) VALUES (?1, ?2, ?3) RETURNING sequence"))
    , m_delete(std::make_unique<SqliteStatement>(db, "DELETE FROM outbox WHERE sequence = ?1"))
    , m_select(std::make_unique<SqliteStatement>(
          db, "SELECT sequence, key, batch, actor FROM outbox ORDER BY sequence")) {}

// The statements are let go first: sqlite3_close leaves a connection open while any of its
// statements is not finalized.
OutboxFile::~OutboxFile() {
    m_insert.reset();
    m_delete.reset();
    m_select.reset();
    sqlite3_close(m_db);
}

QString OutboxFile::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

std::optional<OutboxEntry> OutboxFile::append(const QString &key, const WriteBatch &batch,
                                              const QString &actor, QString *error) {
    SqliteReset reset(*m_insert);
    m_insert->bind(1, key).bindBlob(2, OutboxEntry::encodeBatch(batch)).bind(3, actor);
    // RETURNING gives one row when the insert succeeds. A failed insert, such as a duplicate key
    // or a full disk, gives no row.
    if (m_insert->step() != SQLITE_ROW) {
        if (error) {
            *error = QStringLiteral("cannot keep the change in the outbox: ") + lastError();
        }
        return std::nullopt;
    }
    OutboxEntry entry;
    // The sequence is the one SQLite assigned to the row, and it is the order replay follows.
    entry.sequence = m_insert->columnInt(0);
    entry.key = key;
    // The caller's batch is returned as given rather than decoded back from the stored bytes.
    entry.batch = batch;
    entry.actor = actor;
    return entry;
}

bool OutboxFile::remove(qint64 sequence, QString *error) {
    SqliteReset reset(*m_delete);
    m_delete->bind(1, sequence);
    // Deleting a sequence that is not in the table still reaches DONE, so remove() returns true
    // for it.
    if (m_delete->step() != SQLITE_DONE) {
        if (error) {
            *error = QStringLiteral("cannot update the outbox: ") + lastError();
        }
        return false;
    }
    return true;
}

std::vector<OutboxEntry> OutboxFile::entries(int *unreadable) const {
    std::vector<OutboxEntry> result;
    int skipped = 0;
    SqliteReset reset(*m_select);
    while (m_select->step() == SQLITE_ROW) {
        // A row whose blob does not decode stays in the table untouched, so it is counted again on
        // every later call.
        auto batch = OutboxEntry::decodeBatch(m_select->columnBlob(2));
        if (!batch) {
            ++skipped;
            continue;
        }
        OutboxEntry entry;
        entry.sequence = m_select->columnInt(0);
        entry.key = m_select->columnText(1);
        entry.batch = std::move(*batch);
        entry.actor = m_select->columnText(3);
        result.push_back(std::move(entry));
    }
    if (unreadable) {
        *unreadable = skipped;
    }
    return result;
}

} // namespace vendara
