/*
 * Thin wrappers over the SQLite C API. They run plain SQL, word failures, open a private database
 * file, and hold prepared statements whose binds chain and whose reset clears the bindings. They
 * also turn Values into field index form. bindIndexValue binds query bounds, binding null for NaN,
 * null, arrays and maps. SqliteIndexKey::of builds the key a stored row gets, which is never null.
 * operator< orders keys close to SQLite's order, only to sort rows before they are inserted.
 */
#include "store/sqlite/SqliteStatement.h"

#include "platform/files/PrivateFiles.h"

#include <cmath>
#include <limits>

namespace vendara {

// sqlite3_exec runs every statement in the text. The message it allocates must be freed with
// sqlite3_free, which accepts null. When it gave none, the connection's own message is used.
bool sqliteExec(sqlite3 *db, const char *sql, QString *error) {
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) {
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        }
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Uses the connection's last error code, so it must be called before anything else runs on that
// connection.
QString sqliteFailure(sqlite3 *db, const QString &path) {
    if (sqlite3_errcode(db) == SQLITE_BUSY) {
        return QStringLiteral("store busy: another program is writing to %1; try again").arg(path);
    }
    return QString::fromUtf8(sqlite3_errmsg(db));
}

sqlite3 *openPrivateSqlite(const QString &path, const char *pragmas, const char *schema,
                           QString *why) {
    QString reason;
    // The file is made first with owner-only permissions, so SQLite opens an existing file rather
    // than creating one under the umask.
    if (!PrivateFiles::makeDatabaseFile(path, &reason)) {
        if (why) {
            *why = reason;
        }
        return nullptr;
    }
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK || !sqliteExec(db, pragmas, &reason) || !sqliteExec(db, schema, &reason)) {
        // Empty only when the open itself failed; a null db there means SQLite could not allocate
        // the connection.
        if (reason.isEmpty()) {
            reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        }
        if (why) {
            *why = reason;
        }
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) {
    // On failure m_stmt stays null and isValid() is false.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

SqliteStatement &SqliteStatement::bind(int index, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because utf8 is destroyed when this
    // returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement &SqliteStatement::bindUtf8(int index, const QByteArray &text) {
    sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, qint64 number) {
    sqlite3_bind_int64(m_stmt, index, number);
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, const QByteArray &bytes) {
    sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

// Booleans become 0 or 1 and timestamps their microseconds, so true binds as 1. Null, arrays, maps
// and NaN bind as SQL null.
SqliteStatement &SqliteStatement::bindIndexValue(int index, const Value &value) {
    switch (value.type()) {
    case Value::Type::Boolean:
        sqlite3_bind_int64(m_stmt, index, *value.toBool() ? 1 : 0);
        break;
    case Value::Type::Integer:
        sqlite3_bind_int64(m_stmt, index, *value.toInteger());
        break;
    case Value::Type::Double:
        if (std::isnan(*value.toDouble())) {
            sqlite3_bind_null(m_stmt, index);
        } else {
            sqlite3_bind_double(m_stmt, index, *value.toDouble());
        }
        break;
    case Value::Type::Timestamp:
        sqlite3_bind_int64(m_stmt, index, value.toTimestamp()->micros);
        break;
    case Value::Type::String:
        bind(index, *value.toString());
        break;
    case Value::Type::Bytes:
        bindBlob(index, *value.toBytes());
        break;
    case Value::Type::Null:
    case Value::Type::Array:
    case Value::Type::Map:
        sqlite3_bind_null(m_stmt, index);
        break;
    }
    return *this;
}

// Keeps bindIndexValue's mapping but is never null: null, arrays and maps leave the default
// Integer 0, and NaN becomes -infinity.
SqliteIndexKey SqliteIndexKey::of(const Value &value) {
    SqliteIndexKey key;
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Array:
    case Value::Type::Map:
        break;
    case Value::Type::Boolean:
        key.integer = *value.toBool() ? 1 : 0;
        break;
    case Value::Type::Integer:
        key.integer = *value.toInteger();
        break;
    case Value::Type::Double:
        key.kind = Kind::Real;
        key.real = std::isnan(*value.toDouble()) ? -std::numeric_limits<double>::infinity()
                                                 : *value.toDouble();
        break;
    case Value::Type::Timestamp:
        key.integer = value.toTimestamp()->micros;
        break;
    case Value::Type::String:
        key.kind = Kind::Text;
        key.bytes = value.toString()->toUtf8();
        break;
    case Value::Type::Bytes:
        key.kind = Kind::Blob;
        key.bytes = *value.toBytes();
        break;
    }
    return key;
}

bool SqliteIndexKey::operator<(const SqliteIndexKey &other) const {
    // Real shares Integer's group, so numbers of either kind compare by value: Integer 3 against
    // Real 2.5 compares 3.0 < 2.5, which is false. Two integers compare exactly, without rounding
    // through double. Text and blob keys compare bytewise.
    auto group = [](Kind kind) { return kind == Kind::Real ? int(Kind::Integer) : int(kind); };
    if (group(kind) != group(other.kind)) {
        return group(kind) < group(other.kind);
    }
    switch (kind) {
    case Kind::Integer:
    case Kind::Real:
        if (kind == Kind::Integer && other.kind == Kind::Integer) {
            return integer < other.integer;
        }
        return (kind == Kind::Integer ? double(integer) : real) <
               (other.kind == Kind::Integer ? double(other.integer) : other.real);
    case Kind::Text:
    case Kind::Blob:
        break;
    }
    return bytes < other.bytes;
}

SqliteStatement &SqliteStatement::bindIndexKey(int index, const SqliteIndexKey &key) {
    switch (key.kind) {
    case SqliteIndexKey::Kind::Integer:
        sqlite3_bind_int64(m_stmt, index, key.integer);
        break;
    case SqliteIndexKey::Kind::Real:
        sqlite3_bind_double(m_stmt, index, key.real);
        break;
    case SqliteIndexKey::Kind::Text:
        // SQLITE_STATIC binds without copying, so the key's bytes must outlive the binding.
        sqlite3_bind_text(m_stmt, index, key.bytes.constData(), int(key.bytes.size()),
                          SQLITE_STATIC);
        break;
    case SqliteIndexKey::Kind::Blob:
        sqlite3_bind_blob(m_stmt, index, key.bytes.constData(), int(key.bytes.size()),
                          SQLITE_STATIC);
        break;
    }
    return *this;
}

int SqliteStatement::step() {
    return sqlite3_step(m_stmt);
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
    // Clearing the bindings leaves every parameter null, so no value carries over to the next use.
    sqlite3_clear_bindings(m_stmt);
}

QString SqliteStatement::columnText(int column) const {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // The text is fetched before its length, as SQLite requires for the byte count to match the
    // UTF-8 form.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray SqliteStatement::columnBlob(int column) const {
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    // A deep copy, valid after later steps, unlike columnBlobView.
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

} // namespace vendara
