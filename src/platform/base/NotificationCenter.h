#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace vendara {

// A named event with its details, delivered to whoever observes the name.
struct Notification {
    QString name;
    QVariantMap userInfo;
};

// Delivers posted notifications to the observers of their name, in the order they were
// added. Main thread only. A registration ends when it is removed or when its observer is
// destroyed, so no handler runs for an object that is gone.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    void addObserver(QObject *observer, const QString &name, Handler handler);
    void removeObserver(QObject *observer, const QString &name);
    // Every registration of `observer`.
    void removeObserver(QObject *observer);
    bool isObserving(const QObject *observer, const QString &name) const;

    // Runs the handlers of `notification.name` now, one after the other.
    void post(const Notification &notification);

private:
    struct Registration {
        QPointer<QObject> observer;
        QString name;
        Handler handler;
        quint64 id;
    };
    QList<Registration> m_registrations;
    quint64 m_nextId = 1;
};

} // namespace vendara
