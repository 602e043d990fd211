#include "store/sqlite/SqliteSchema.h"

#include "store/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace vendara {

namespace {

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

int storedVersion(sqlite3 *db) {
    SqliteStatement current(db, "SELECT value FROM meta WHERE key = 'schema_version'");
    if (current.isValid() && current.step() == SQLITE_ROW) {
        return int(current.columnInt(0));
    }
    return 0;
}

} // namespace

bool SqliteSchema::prepare(sqlite3 *db, const QString &path, bool mayWrite, QString *error) {
    const int version = storedVersion(db);
    if (version > Version) {
        if (error) {
            *error = QStringLiteral("it was made by a newer version of Vendara Doctor");
        }
        return false;
    }
    if (version < Version && !mayWrite) {
        if (error) {
            *error = version == 0 ? QStringLiteral("it holds no documents yet (vendara-admin init "
                                                   "makes it a store)")
                                  : QStringLiteral("it needs vendara-admin init to migrate it");
        }
        return false;
    }
    // The write lock only when the schema must change: readers and writers of an up-to-date
    // store never wait for each other here.
    if (version == Version) {
        return true;
    }
    if (!sqliteExec(db, "BEGIN IMMEDIATE", nullptr)) {
        if (error) {
            *error = sqliteFailure(db, path);
        }
        return false;
    }
    // Read again under the lock: another program may have migrated it meanwhile.
    const int found = storedVersion(db);
    if (found > Version) {
        if (error) {
            *error = QStringLiteral("it was made by a newer version of Vendara Doctor");
        }
        sqliteExec(db, "ROLLBACK", nullptr);
        return false;
    }
    // Each step brings a store of an older version one version on; all in one transaction,
    // so a failed migration leaves the store as it was.
    static_assert(Version == 4, "add the migration from the previous version here");
    for (const auto &[target, sql] : {std::pair{2, Version2Sql}, std::pair{4, MigrateTo4Sql}}) {
        if (found < target && !sqliteExec(db, sql, error)) {
            sqliteExec(db, "ROLLBACK", nullptr);
            return false;
        }
    }
    SqliteStatement setVersion(
        db, "INSERT OR REPLACE INTO meta(key, value) VALUES ('schema_version', ?1)");
    setVersion.bind(1, qint64(Version));
    if (setVersion.step() != SQLITE_DONE) {
        if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        setVersion.reset();
        sqliteExec(db, "ROLLBACK", nullptr);
        return false;
    }
    setVersion.reset();
    if (!sqliteExec(db, "COMMIT", error)) {
        sqliteExec(db, "ROLLBACK", nullptr);
        return false;
    }
    return true;
}

} // namespace vendara
