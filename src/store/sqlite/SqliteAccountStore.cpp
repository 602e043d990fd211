/*
 * Keeps doctor accounts in an SQLite table of name, password hash and creation and update stamps.
 * open sets up password hashing, creates the file and the table, and hands one shared Connection
 * to the store. Every statement runs under that Connection's mutex, whether it comes from the
 * caller adding, changing, removing or listing accounts, or from a thread-pool worker verifying a
 * password. verify reads the hash under the lock, checks the password outside it, and hands the
 * answer to MainQueue::post rather than calling completion on the worker. Failures come back as
 * text through an optional error pointer.
 */
#include "store/sqlite/SqliteAccountStore.h"

#include "model/AccountRules.h"
#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "platform/files/PrivateFiles.h"
#include "store/common/PasswordHash.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <sodium.h>
#include <sqlite3.h>

namespace vendara {

// One connection shared by the callers and the verifying workers, used under its mutex.
struct SqliteAccountStore::Connection {
    // Held around every use of db, by the store's methods and by verify's workers alike.
    QMutex mutex;
    sqlite3 *db = nullptr;
    // Runs when the last shared owner lets go, which may be a verify worker still running after
    // the store itself is destroyed.
    ~Connection() { sqlite3_close_v2(db); }

    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db)); }

    // The stored hash, or an empty array when there is no such account.
    QByteArray hashOf(const QString &name, QString *error) {
        sqlite3_stmt *statement = nullptr;
        QByteArray hash;
        if (sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts WHERE name = ?", -1,
                               &statement, nullptr) != SQLITE_OK) {
            if (error) {
                *error = lastError();
            }
            return {};
        }
        const QByteArray key = name.toUtf8();
        sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(statement);
        // A missing account (SQLITE_DONE) and a failed step both return an empty hash; only the
        // failure fills error.
        if (rc == SQLITE_ROW) {
            // The hash is kept as TEXT, so it is read up to its terminating NUL.
            hash = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        } else if (rc != SQLITE_DONE && error) {
            *error = lastError();
        }
        sqlite3_finalize(statement);
        return hash;
    }

    // Runs one statement with text parameters; the number of rows changed, or -1.
    int run(const char *sql, const QList<QByteArray> &parameters, QString *error) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            if (error) {
                *error = lastError();
            }
            return -1;
        }
        for (int i = 0; i < parameters.size(); ++i) {
            sqlite3_bind_text(statement, i + 1, parameters[i].constData(),
                              int(parameters[i].size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        // A constraint failure is reported as the bare word "constraint", so addAccount can tell a
        // duplicate name from other errors.
        if (rc != SQLITE_DONE) {
            if (error) {
                *error = rc == SQLITE_CONSTRAINT ? QStringLiteral("constraint") : lastError();
            }
            return -1;
        }
        // Counts the rows changed by this statement alone, because the caller's lock keeps any
        // other statement from running in between.
        return sqlite3_changes(db);
    }
};

namespace {

QByteArray now() {
    // UTC in ISO form, so the stamps sort as text in time order.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
}

// The hash to keep for a new password; nullopt and `error` when the rules refuse it.
std::optional<QByteArray> newHash(const QByteArray &password, QString *error) {
    // Refused passwords are turned away before any hashing work is done.
    if (const auto refused = AccountRules::checkPassword(password)) {
        if (error) {
            *error = *refused;
        }
        return std::nullopt;
    }
    return PasswordHash::make(password, error);
}

} // namespace

std::unique_ptr<SqliteAccountStore> SqliteAccountStore::open(const QString &path, QString *error) {
    if (!PasswordHash::initialize(error)) {
        return nullptr;
    }
    QString why;
    // Only logged: sqlite3_open_v2 below still tries to create the file itself and reports any
    // real failure.
    if (!PrivateFiles::makeDatabaseFile(path, &why)) {
        Console::line(QStringLiteral("Error : ") + why);
    }
    auto connection = std::make_shared<Connection>();
    const int rc = sqlite3_open_v2(
        path.toUtf8().constData(), &connection->db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) {
            *error = QStringLiteral("cannot open %1: %2").arg(path, connection->lastError());
        }
        return nullptr;
    }
    // Waits up to 10000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(connection->db, 10000);
    // IF NOT EXISTS makes reopening an existing file harmless; WITHOUT ROWID keeps the rows keyed
    // by name alone.
    const char *schema = "PRAGMA journal_mode=WAL;"
                         "CREATE TABLE IF NOT EXISTS accounts("
                         " name TEXT PRIMARY KEY,"
                         " password_hash TEXT NOT NULL,"
                         " created_at TEXT NOT NULL,"
                         " updated_at TEXT NOT NULL) WITHOUT ROWID;";
    if (sqlite3_exec(connection->db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) {
            *error =
                QStringLiteral("cannot use %1 for accounts: %2").arg(path, connection->lastError());
        }
        return nullptr;
    }
    return std::unique_ptr<SqliteAccountStore>(new SqliteAccountStore(std::move(connection)));
}

SqliteAccountStore::SqliteAccountStore(std::shared_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

SqliteAccountStore::~SqliteAccountStore() = default;

bool SqliteAccountStore::addAccount(const QString &name, const QByteArray &password,
                                    QString *error) {
    if (const auto refused = AccountRules::checkName(name)) {
        if (error) {
            *error = *refused;
        }
        return false;
    }
    const std::optional<QByteArray> hash = newHash(password, error);
    if (!hash) {
        return false;
    }
    QMutexLocker lock(&m_connection->mutex);
    QString why;
    const QByteArray stamp = now();
    const int changed = m_connection->run(
        "INSERT INTO accounts(name, password_hash, created_at, updated_at) VALUES(?, ?, ?, ?)",
        {name.toUtf8(), *hash, stamp, stamp}, &why);
    // The primary key on name turns a duplicate into a constraint failure, reported with the name.
    if (changed < 0) {
        if (error) {
            *error = why == QLatin1String("constraint")
                         ? QStringLiteral("an account named \"%1\" already exists").arg(name)
                         : why;
        }
        return false;
    }
    return true;
}

bool SqliteAccountStore::setPassword(const QString &name, const QByteArray &password,
                                     QString *error) {
    const std::optional<QByteArray> hash = newHash(password, error);
    if (!hash) {
        return false;
    }
    QMutexLocker lock(&m_connection->mutex);
    const int changed =
        m_connection->run("UPDATE accounts SET password_hash = ?, updated_at = ? WHERE name = ?",
                          {*hash, now(), name.toUtf8()}, error);
    // 0 means no row matched and gets its own message, while -1 already carries run's error; only
    // a positive count is success.
    if (changed == 0 && error) {
        *error = QStringLiteral("there is no account named \"%1\"").arg(name);
    }
    return changed > 0;
}

bool SqliteAccountStore::removeAccount(const QString &name, QString *error) {
    QMutexLocker lock(&m_connection->mutex);
    const int changed =
        m_connection->run("DELETE FROM accounts WHERE name = ?", {name.toUtf8()}, error);
    if (changed == 0 && error) {
        *error = QStringLiteral("there is no account named \"%1\"").arg(name);
    }
    return changed > 0;
}

QStringList SqliteAccountStore::accountNames(QString *error) {
    QMutexLocker lock(&m_connection->mutex);
    QStringList names;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_connection->db, "SELECT name FROM accounts ORDER BY name", -1,
                           &statement, nullptr) != SQLITE_OK) {
        if (error) {
            *error = m_connection->lastError();
        }
        return {};
    }
    int rc;
    // Reads rows until the step stops returning SQLITE_ROW; DONE means the list is complete,
    // anything else also fills error.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        names.append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    }
    if (rc != SQLITE_DONE && error) {
        *error = m_connection->lastError();
    }
    sqlite3_finalize(statement);
    return names;
}

void SqliteAccountStore::verify(const QString &name, const QByteArray &password,
                                std::function<void(bool accepted)> completion) {
    // The worker keeps its own copy of the password only until the check is done.
    auto secret = std::make_shared<QByteArray>(password.constData(), password.size());
    std::shared_ptr<Connection> connection = m_connection;
    QThreadPool::globalInstance()->start([connection, name, secret, completion] {
        bool accepted = false;
        QByteArray hash;
        {
            QMutexLocker lock(&connection->mutex);
            hash = connection->hashOf(name, nullptr);
        }
        // checkPassword returns a refusal, so a password the rules would refuse is rejected
        // without any hash check; otherwise any result but Match::No counts as accepted.
        if (!AccountRules::checkPassword(*secret)) {
            accepted = PasswordHash::check(hash, *secret) != PasswordHash::Match::No;
        }
        // Wipes the worker's copy before the answer is posted, whatever the outcome.
        sodium_memzero(secret->data(), size_t(secret->size()));
        MainQueue::post([completion, accepted] { completion(accepted); });
    });
}

} // namespace vendara
