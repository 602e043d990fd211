#pragma once

#include "model/Value.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace vendara {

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
    SqliteStatement &bind(int index, qint64 number);
    SqliteStatement &bindBlob(int index, const QByteArray &bytes);
    // Binds a value as the field index stores it (see SqliteDocumentStore).
    SqliteStatement &bindIndexValue(int index, const Value &value);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    qint64 columnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const { return sqlite3_column_type(m_stmt, column); }
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const; // a copy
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
