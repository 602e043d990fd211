#pragma once

#include "model/Value.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace vendara {

// A value as a field index row holds it: as SqliteStatement::bindIndexValue binds it, but never
// null (0 for null, arrays and maps, whose rows only their type order finds; -infinity for NaN).
struct SqliteIndexKey {
    enum class Kind { Integer, Real, Text, Blob };
    Kind kind = Kind::Integer;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // Text (UTF-8), Blob

    static SqliteIndexKey of(const Value &value);
    // Close to the order SQLite keeps (numbers, texts, blobs): used to sort rows before they
    // are written, which decides speed only.
    bool operator<(const SqliteIndexKey &other) const;
};

// Runs statements without results; on failure puts SQLite's message in `error` (may be null).
bool sqliteExec(sqlite3 *db, const char *sql, QString *error);

// What the last failed statement on the store at `path` says: "store busy" when another
// program held the write lock, SQLite's message otherwise.
QString sqliteFailure(sqlite3 *db, const QString &path);

// Opens (creating it if need be) a SQLite file only its owner may read, whatever the umask,
// then runs `pragmas` and `schema`. On failure closes it, puts the reason in `why` (may be
// null) and returns null.
sqlite3 *openPrivateSqlite(const QString &path, const char *pragmas, const char *schema,
                           QString *why);

// A prepared statement kept for the life of its connection; reset after each use.
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    SqliteStatement &bind(int index, const QString &text);
    SqliteStatement &bindUtf8(int index, const QByteArray &text);
    SqliteStatement &bind(int index, qint64 number);
    SqliteStatement &bindBlob(int index, const QByteArray &bytes);
    // Binds a value as the field index stores it (see SqliteDocumentStore).
    SqliteStatement &bindIndexValue(int index, const Value &value);
    // Binds the key by reference: it must live until the statement is reset.
    SqliteStatement &bindIndexKey(int index, const struct SqliteIndexKey &key);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    qint64 columnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const; // a copy
    // The bytes in place, without a copy: valid until the next step or reset.
    QByteArray columnBlobView(int column) const {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray::fromRawData(data, sqlite3_column_bytes(m_stmt, column));
    }
    bool columnIsNull(int column) const {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Resets a statement when the scope ends, so that no read stays open.
class SqliteReset {
public:
    explicit SqliteReset(SqliteStatement &statement)
        : m_statement(statement) {}
    ~SqliteReset() { m_statement.reset(); }

private:
    SqliteStatement &m_statement;
};

} // namespace vendara
