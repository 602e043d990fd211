/*
 * Opens the account store lazily through a supplied opener and forwards each AccountStore call to
 * it. Every call first goes through store(), which runs the opener until it yields a store and
 * then keeps that store. While opening still fails, the other methods return false with the
 * opener's reason, accountNames returns an empty list, and verify reports a refusal.
 */
#include "app/DeferredAccountStore.h"

#include "platform/base/MainQueue.h"

namespace vendara {

DeferredAccountStore::DeferredAccountStore(Opener open)
    : m_open(std::move(open)) {}

AccountStore *DeferredAccountStore::store(QString *error) {
    if (!m_store) {
        QString why;
        // A failed open is not remembered, so the next call runs the opener again; the first call
        // made after the store is back opens it.
        m_store = m_open(&why);
        if (!m_store && error) {
            *error = why;
        }
    }
    return m_store.get();
}

bool DeferredAccountStore::addAccount(const QString &name, const QByteArray &password,
                                      QString *error) {
    AccountStore *accounts = store(error);
    return accounts && accounts->addAccount(name, password, error);
}

bool DeferredAccountStore::setPassword(const QString &name, const QByteArray &password,
                                       QString *error) {
    AccountStore *accounts = store(error);
    return accounts && accounts->setPassword(name, password, error);
}

bool DeferredAccountStore::removeAccount(const QString &name, QString *error) {
    AccountStore *accounts = store(error);
    return accounts && accounts->removeAccount(name, error);
}

QStringList DeferredAccountStore::accountNames(QString *error) {
    AccountStore *accounts = store(error);
    return accounts ? accounts->accountNames(error) : QStringList();
}

void DeferredAccountStore::verify(const QString &name, const QByteArray &password,
                                  std::function<void(bool accepted)> completion) {
    // verify has no error out-parameter, so the opener's reason is dropped here.
    if (AccountStore *accounts = store(nullptr)) {
        accounts->verify(name, password, std::move(completion));
        return;
    }
    // Called back later, as the store's own check is.
    MainQueue::post([completion = std::move(completion)] { completion(false); });
}

} // namespace vendara
