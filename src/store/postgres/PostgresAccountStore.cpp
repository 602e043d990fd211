/*
 * Implements the account store over two PostgreSQL connections. m_admin serves adding, renaming
 * passwords, removing and listing synchronously on the caller's thread through run. m_checker
 * serves login checks queued to a worker thread. open checks the URL, initialises password
 * hashing, connects m_admin and prepares the schema, in that order, and returns nullptr at the
 * first failure. A password is hashed here before any statement is sent, and verify posts its
 * outcome to the main queue.
 */
#include "store/postgres/PostgresAccountStore.h"

#include "model/AccountRules.h"
#include "platform/base/MainQueue.h"
#include "store/common/PasswordHash.h"
#include "store/postgres/PostgresSchema.h"

namespace vendara {

std::unique_ptr<PostgresAccountStore> PostgresAccountStore::open(const PostgresSettings &settings,
                                                                 QString *error) {
    if (auto refused = PostgresConnection::checkUrl(settings.url)) {
        if (error) {
            *error = *refused;
        }
        return nullptr;
    }
    if (!PasswordHash::initialize(error)) {
        return nullptr;
    }
    std::unique_ptr<PostgresAccountStore> store(new PostgresAccountStore(settings));
    QString why;
    if (!store->m_admin.open(&why)) {
        if (error) {
            *error = QStringLiteral("cannot connect to the PostgreSQL store: ") + why;
        }
        return nullptr;
    }
    if (!PostgresSchema::prepare(store->m_admin, false, error)) {
        return nullptr;
    }
    return store;
}

PostgresAccountStore::PostgresAccountStore(const PostgresSettings &settings)
    : m_admin(settings)
    , m_worker(new QObject)
    , m_checker(std::make_shared<PostgresConnection>(settings)) {
    m_thread.start(m_worker);
}

PostgresAccountStore::~PostgresAccountStore() {
    m_thread.stop(EventThread::Queued::Drop);
}

PostgresResult PostgresAccountStore::run(const char *sql, const PostgresParams &params,
                                         QString *error) {
    PostgresResult result = m_admin.exec(sql, params);
    // A retry happens only when the failure came with a broken connection: m_admin is reopened and
    // the statement runs once more. An SQL error on a live connection is returned as it is.
    if (!result.ok() && m_admin.isBroken()) {
        QString why;
        if (m_admin.open(&why)) {
            result = m_admin.exec(sql, params);
        }
    }
    // While the connection is still broken the reason comes from the connection, since the result
    // may hold none; otherwise it is the server's message for the statement.
    if (!result.ok() && error) {
        *error = m_admin.isBroken()
                     ? QStringLiteral("cannot reach the store: ") + m_admin.lastError()
                     : result.error();
    }
    return result;
}

namespace {

// Copies a refusal into error and reports whether there was one; with the || below, the name is
// checked before the password and the first refusal wins.
bool refuse(const std::optional<QString> &refused, QString *error) {
    if (refused && error) {
        *error = *refused;
    }
    return refused.has_value();
}

} // namespace

bool PostgresAccountStore::addAccount(const QString &name, const QByteArray &password,
                                      QString *error) {
    if (refuse(AccountRules::checkName(name), error) ||
        refuse(AccountRules::checkPassword(password), error)) {
        return false;
    }
    // The hash is made before the statement, so only the hash goes to the server.
    const std::optional<QByteArray> hash = PasswordHash::make(password, error);
    if (!hash) {
        return false;
    }
    PostgresResult added = run(PostgresSql::AddAccount,
                               PostgresParams().text(name).text(QString::fromLatin1(*hash)), error);
    if (!added.ok()) {
        return false;
    }
    // An insert that added no row is read as the name being taken.
    if (added.affected() == 0) {
        if (error) {
            *error = QStringLiteral("an account named \"%1\" already exists").arg(name);
        }
        return false;
    }
    return true;
}

bool PostgresAccountStore::setPassword(const QString &name, const QByteArray &password,
                                       QString *error) {
    if (refuse(AccountRules::checkPassword(password), error)) {
        return false;
    }
    const std::optional<QByteArray> hash = PasswordHash::make(password, error);
    if (!hash) {
        return false;
    }
    PostgresResult set = run(PostgresSql::SetPassword,
                             PostgresParams().text(name).text(QString::fromLatin1(*hash)), error);
    if (!set.ok()) {
        return false;
    }
    // Zero rows changed is read as there being no such account.
    if (set.affected() == 0) {
        if (error) {
            *error = QStringLiteral("there is no account named \"%1\"").arg(name);
        }
        return false;
    }
    return true;
}

bool PostgresAccountStore::removeAccount(const QString &name, QString *error) {
    PostgresResult removed = run(PostgresSql::RemoveAccount, PostgresParams().text(name), error);
    if (!removed.ok()) {
        return false;
    }
    if (removed.affected() == 0) {
        if (error) {
            *error = QStringLiteral("there is no account named \"%1\"").arg(name);
        }
        return false;
    }
    return true;
}

QStringList PostgresAccountStore::accountNames(QString *error) {
    PostgresResult names = run(PostgresSql::AccountNames, {}, error);
    QStringList result;
    // On a failed statement rows() is zero, so the caller gets an empty list while run has filled
    // error.
    for (int row = 0; row < names.rows(); ++row) {
        result << names.text(row, 0);
    }
    return result;
}

void PostgresAccountStore::verify(const QString &name, const QByteArray &password,
                                  std::function<void(bool accepted)> completion) {
    QByteArray secret(password.constData(), password.size()); // our own copy, wiped below
    QMetaObject::invokeMethod(
        m_worker,
        [checker = m_checker, name, secret, completion = std::move(completion)]() mutable {
            // Only the name goes to the server; the hash comes back and is checked here.
            std::optional<QByteArray> stored;
            // There are at most two attempts, and the second happens only after a failure on a
            // connection found broken, which is then closed and reopened.
            for (int attempt = 0; attempt < 2 && !stored; ++attempt) {
                QString why;
                if (!checker->isOpen() && !checker->open(&why)) {
                    break;
                }
                PostgresResult found =
                    checker->exec(PostgresSql::AccountHash, PostgresParams().text(name));
                if (found.ok()) {
                    // An unknown name yields an empty hash rather than nullopt, so it goes through
                    // the same check below as a known name.
                    stored = found.rows() ? found.bytes(0, 0) : QByteArray();
                    break;
                }
                // A statement error on a live connection is not retried.
                if (!checker->isBroken()) {
                    break;
                }
                checker->close(); // the connection had gone: once more on a new one
            }
            bool accepted = false;
            // A password that the rules refuse is never accepted, whatever the stored hash says.
            if (stored && !AccountRules::checkPassword(secret)) {
                const PasswordHash::Match match = PasswordHash::check(*stored, secret);
                // YesOldForm is accepted too, and the hash is then made again in the current form.
                accepted = match != PasswordHash::Match::No;
                if (match == PasswordHash::Match::YesOldForm) {
                    // Replaced only if nobody changed it meanwhile.
                    if (const auto renewed = PasswordHash::make(secret, nullptr)) {
                        // The renewal's result is not checked; whether it succeeds does not change
                        // accepted.
                        checker->exec(PostgresSql::RenewHash,
                                      PostgresParams()
                                          .text(name)
                                          .text(QString::fromLatin1(*stored))
                                          .text(QString::fromLatin1(*renewed)));
                    }
                }
            }
            // This task's copy of the password is wiped before the answer leaves the worker.
            secret.fill('\0');
            // completion runs on the main queue, never on the worker thread.
            MainQueue::post([completion, accepted] { completion(accepted); });
        },
        Qt::QueuedConnection);
}

} // namespace vendara
