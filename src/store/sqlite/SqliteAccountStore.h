#pragma once

#include "model/AccountStore.h"

#include <memory>

namespace vendara {

// Doctor accounts in a table of the clinic's SQLite file, beside the documents and out of
// reach of every document operation. Names and passwords follow AccountRules; passwords are
// kept as Argon2id hashes (PasswordHash).
class SqliteAccountStore : public AccountStore {
public:
    // nullptr and `error` when the file cannot be opened.
    static std::unique_ptr<SqliteAccountStore> open(const QString &path, QString *error);
    ~SqliteAccountStore() override;

    bool addAccount(const QString &name, const QByteArray &password, QString *error) override;
    bool setPassword(const QString &name, const QByteArray &password, QString *error) override;
    bool removeAccount(const QString &name, QString *error) override;
    QStringList accountNames(QString *error) override;

    void verify(const QString &name, const QByteArray &password,
                std::function<void(bool accepted)> completion) override;

    struct Connection;

private:
    explicit SqliteAccountStore(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> m_connection;
};

} // namespace vendara
