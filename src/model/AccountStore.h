#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace vendara {

// The clinic's doctor accounts. They live in the store, apart from the documents: no
// document operation can read them. Passwords are kept only as salted slow hashes.
// Passwords pass as UTF-8 bytes, which callers wipe after the call.
class AccountStore {
public:
    virtual ~AccountStore() = default;

    // Administration (vendara-admin); these block. Each returns false and sets `error` on
    // failure (an account that already exists, or does not).
    virtual bool addAccount(const QString &name, const QByteArray &password, QString *error) = 0;
    virtual bool setPassword(const QString &name, const QByteArray &password, QString *error) = 0;
    virtual bool removeAccount(const QString &name, QString *error) = 0;
    virtual QStringList accountNames(QString *error) = 0;

    // The login check. Runs off the main thread; `completion` is called on the main thread
    // with true only for an existing account and its password.
    virtual void verify(const QString &name, const QByteArray &password,
                        std::function<void(bool accepted)> completion) = 0;
};

} // namespace vendara
