#pragma once

#include "model/AccountStore.h"

#include <functional>
#include <memory>

namespace vendara {

// The clinic's accounts when the store was out of reach as the tablet started: the
// application starts all the same (its screens work from the tablet's copy), and the
// accounts are opened at the first use that finds the store again. Until then every call
// fails as one on an unreachable store does, and a sign-in is refused.
class DeferredAccountStore : public AccountStore {
public:
    using Opener = std::function<std::unique_ptr<AccountStore>(QString *error)>;
    explicit DeferredAccountStore(Opener open);

    bool addAccount(const QString &name, const QByteArray &password, QString *error) override;
    bool setPassword(const QString &name, const QByteArray &password, QString *error) override;
    bool removeAccount(const QString &name, QString *error) override;
    QStringList accountNames(QString *error) override;
    void verify(const QString &name, const QByteArray &password,
                std::function<void(bool accepted)> completion) override;

private:
    // The opened store, or nullptr and why.
    AccountStore *store(QString *error);

    Opener m_open;
    std::unique_ptr<AccountStore> m_store;
};

} // namespace vendara
