#pragma once

#include "model/AccountStore.h"
#include "platform/base/EventThread.h"
#include "store/postgres/PostgresConnection.h"

#include <memory>

namespace vendara {

class Configuration;

// Doctor accounts in the shared PostgreSQL store. Names and passwords follow AccountRules.
// Passwords are hashed and checked on this machine (PasswordHash): the server stores and hands
// back salted Argon2id hashes and never sees a password, so none can reach its log.
class PostgresAccountStore : public AccountStore {
public:
    // nullptr and a one-line `error` when the store cannot be reached or has no schema.
    static std::unique_ptr<PostgresAccountStore> open(const PostgresSettings &settings,
                                                      QString *error);
    ~PostgresAccountStore() override;

    bool addAccount(const QString &name, const QByteArray &password, QString *error) override;
    bool setPassword(const QString &name, const QByteArray &password, QString *error) override;
    bool removeAccount(const QString &name, QString *error) override;
    QStringList accountNames(QString *error) override;

    void verify(const QString &name, const QByteArray &password,
                std::function<void(bool accepted)> completion) override;

private:
    explicit PostgresAccountStore(const PostgresSettings &settings);
    // Runs one statement on the administration connection, reconnecting once if it had gone.
    PostgresResult run(const char *sql, const PostgresParams &params, QString *error);

    PostgresConnection m_admin; // administration calls, on the caller's thread
    EventThread m_thread{QStringLiteral("postgres accounts")}; // login checks
    QObject *m_worker;                                         // lives on m_thread
    std::shared_ptr<PostgresConnection> m_checker;             // used on m_thread only
};

} // namespace vendara
