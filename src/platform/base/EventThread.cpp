#include "platform/base/EventThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <future>

#include <pthread.h>

namespace vendara {

EventThread::EventThread(QString name)
    : m_name(std::move(name)) {}

EventThread::~EventThread() {
    if (isRunning()) {
        stop();
    }
}

void EventThread::start(QObject *worker) {
    Q_ASSERT(!isRunning());
    Q_ASSERT(worker && !worker->parent() && worker->thread() == QThread::currentThread());
    std::promise<QThread *> ready;
    std::future<QThread *> started = ready.get_future();
    m_worker = worker;
    m_thread = std::thread([name = m_name, worker, &ready] {
        // Kernel thread names are at most 15 bytes.
        pthread_setname_np(pthread_self(), name.toUtf8().left(15).constData());
        QThread *self = QThread::currentThread();
        self->setObjectName(name);
        // The loop gives the thread its event dispatcher before anything is posted to it.
        QEventLoop loop;
        ready.set_value(self);
        loop.exec();
        delete worker;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    m_qthread = started.get();
    worker->moveToThread(m_qthread);
}

void EventThread::stop(Queued queued) {
    Q_ASSERT(isRunning());
    if (queued == Queued::Run) {
        // Posted events are handled in order: this one comes after all that is queued.
        QThread *thread = m_qthread;
        QMetaObject::invokeMethod(
            m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
    } else {
        m_qthread->quit();
    }
    m_thread.join();
    m_worker = nullptr;
    m_qthread = nullptr;
}

} // namespace vendara
