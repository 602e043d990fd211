#pragma once

#include "model/AccountStore.h"

#include <memory>

namespace vendara {

// Doctor accounts in a table of the clinic's SQLite file, beside the documents and out of
// reach of every document operation. Passwords are kept as Argon2id hashes (libsodium).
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

    // Whether `name` can name an account: 1 to 64 characters, no spaces or control characters.
    static bool isValidName(const QString &name, QString *error);

    struct Connection;

private:
    explicit SqliteAccountStore(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> m_connection;
};

} // namespace vendara
