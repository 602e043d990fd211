#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <functional>

namespace vendara {

// Work queued onto the Qt event loop of the main thread, from any thread.
class MainQueue {
public:
    static void post(std::function<void()> fn) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn),
                                  Qt::QueuedConnection);
    }

    // Queued onto the main thread, dropped if `context` is gone by then.
    static void post(const QObject *context, std::function<void()> fn) {
        QMetaObject::invokeMethod(const_cast<QObject *>(context), std::move(fn),
                                  Qt::QueuedConnection);
    }

    static void after(int ms, std::function<void()> fn) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
    }
};

} // namespace vendara
