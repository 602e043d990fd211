/*
 * Keeps an ordered list of registrations, each holding a guarded observer, a name, a handler and a
 * unique id. post runs the handlers whose name matches in the order they were added. It copes with
 * handlers that change the list by collecting ids first and looking each one up again.
 * Registrations whose observer is destroyed are dropped by post and by both removeObserver
 * overloads.
 */
#include "platform/base/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace vendara {

NotificationCenter &NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler) {
    Q_ASSERT(observer && handler);
    // The check is skipped before the application object exists.
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    // Ids only grow, so an id names one registration even after the list changes.
    m_registrations.append({observer, name, std::move(handler), m_nextId++});
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name) {
    // Registrations of destroyed observers are purged along the way.
    m_registrations.removeIf([&](const Registration &registration) {
        return registration.observer.isNull() ||
               (registration.observer == observer && registration.name == name);
    });
}

void NotificationCenter::removeObserver(QObject *observer) {
    m_registrations.removeIf([&](const Registration &registration) {
        return registration.observer.isNull() || registration.observer == observer;
    });
}

bool NotificationCenter::isObserving(const QObject *observer, const QString &name) const {
    for (const Registration &registration : m_registrations) {
        if (registration.observer == observer && registration.name == name) {
            return true;
        }
    }
    return false;
}

void NotificationCenter::post(const Notification &notification) {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    m_registrations.removeIf(
        [](const Registration &registration) { return registration.observer.isNull(); });
    // A handler may add or remove registrations: walk the ones there now, and skip any that
    // are removed before their turn.
    QList<quint64> due;
    for (const Registration &registration : m_registrations) {
        if (registration.name == notification.name) {
            due.append(registration.id);
        }
    }
    // A registration added by a handler is not in due, so it does not run for this post; one
    // removed before its turn is not found and is skipped.
    for (quint64 id : due) {
        Handler handler;
        for (const Registration &registration : m_registrations) {
            if (registration.id == id && !registration.observer.isNull()) {
                // The handler is copied, so it stays alive even if it removes its own registration
                // while running.
                handler = registration.handler;
                break;
            }
        }
        if (handler) {
            handler(notification);
        }
    }
}

} // namespace vendara
