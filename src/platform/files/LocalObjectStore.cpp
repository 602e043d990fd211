/*
 * Stores key/value blobs in one SQLite table. load() opens the file once, after making its folder
 * and file owner-only. setObject() opens a transaction on the first pending change and counts the
 * changes, and save() commits them. object() reads through the same connection, so it also sees
 * changes that are not yet saved.
 */
#include "platform/files/LocalObjectStore.h"

#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace vendara {

// The name "drafts" in the folder "/x" gives the path "/x/drafts.sqlite".
LocalObjectStore::LocalObjectStore(const QString &name, const QString &folder)
    : m_name(name)
    , m_path(QDir(folder).filePath(name + QStringLiteral(".sqlite"))) {}

LocalObjectStore::~LocalObjectStore() {
    if (m_db) {
        // Unsaved changes are dropped, as a store that was never saved would be.
        sqlite3_close_v2(m_db);
    }
}

LocalObjectStore::Error LocalObjectStore::errorFor(const char *what, int code) const {
    // Before the database is open there is no connection to ask, so the message comes from the
    // code alone.
    const char *message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    return {QString::fromUtf8(message), QStringLiteral("{operation: %1, path: %2, code: %3}")
                                            .arg(QLatin1String(what), m_path)
                                            .arg(code)};
}

// On failure the reported operation is the SQL text itself.
bool LocalObjectStore::exec(const char *sql, Error *error) {
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (error) {
            *error = errorFor(sql, rc);
        }
        return false;
    }
    return true;
}

bool LocalObjectStore::load(Error *error) {
    // Calling it again when already open does nothing and succeeds.
    if (m_db) {
        return true;
    }
    QString why;
    if (!PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath(), &why) ||
        !PrivateFiles::makeDatabaseFile(m_path, &why)) {
        // A failure to restrict the folder or file is only logged; the open is still attempted.
        Console::line(QStringLiteral("Error : ") + why);
    }
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error) {
            *error = errorFor("open", rc);
        }
        // sqlite3_open_v2 can give a handle even when it fails, so the handle is closed and reset
        // so that isLoaded() stays false.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // Touching the schema proves the file is a database we can use.
    if (!exec("CREATE TABLE IF NOT EXISTS objects(key TEXT PRIMARY KEY, value BLOB)", error)) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool LocalObjectStore::setObject(const QString &key, const QByteArray &value, Error *error) {
    if (!load(error)) {
        return false;
    }
    // The first pending change opens the transaction; later ones join it until save().
    if (m_changes == 0 && !exec("BEGIN", error)) {
        return false;
    }
    sqlite3_stmt *statement = nullptr;
    // A key that is already stored is replaced, and the repeat still counts as a change.
    int rc = sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO objects(key, value) VALUES(?, ?)", -1,
                                &statement, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray keyBytes = key.toUtf8();
        sqlite3_bind_text(statement, 1, keyBytes.constData(), int(keyBytes.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(statement);
    }
    // Also called when the prepare failed, which leaves rc not equal to SQLITE_DONE, so the error
    // is reported as "insert".
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        if (error) {
            *error = errorFor("insert", rc);
        }
        return false;
    }
    ++m_changes;
    return true;
}

QByteArray LocalObjectStore::object(const QString &key) const {
    // Before load() there is nothing to read. A missing key and an empty value both give an empty
    // array.
    if (!m_db) {
        return {};
    }
    sqlite3_stmt *statement = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(m_db, "SELECT value FROM objects WHERE key = ?", -1, &statement,
                           nullptr) == SQLITE_OK) {
        const QByteArray keyBytes = key.toUtf8();
        sqlite3_bind_text(statement, 1, keyBytes.constData(), int(keyBytes.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            value = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                               sqlite3_column_bytes(statement, 0));
        }
    }
    sqlite3_finalize(statement);
    return value;
}

bool LocalObjectStore::save(Error *error) {
    // Succeeds without SQL when there is no open transaction to commit.
    if (m_changes == 0) {
        return true;
    }
    if (!exec("COMMIT", error)) {
        return false;
    }
    // On a failed COMMIT the count stays, so hasChanges() stays true.
    m_changes = 0;
    return true;
}

} // namespace vendara
