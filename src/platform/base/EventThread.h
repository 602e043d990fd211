#pragma once

#include <QString>

#include <thread>

class QObject;
class QThread;

namespace vendara {

// A thread with an event loop for one object moved onto it. QThread::wait() returns before
// its thread has done its own exit work (the thread-local destructors of the libraries it used,
// OpenSSL's under libpq among them), and that work then races the process's exit, which frees
// the same libraries' state. stop() joins: once it returns, nothing of the thread runs on.
class EventThread {
public:
    explicit EventThread(QString name);
    ~EventThread(); // stop(Queued::Run) if still running
    EventThread(const EventThread &) = delete;
    EventThread &operator=(const EventThread &) = delete;

    // Moves `worker` (without a parent, on the calling thread) onto a new thread, which owns it
    // from now on and deletes it there when it stops.
    void start(QObject *worker);

    enum class Queued {
        Run,  // what was queued before stop() runs first
        Drop, // the loop ends after the event it is in; what is still queued may not run
    };
    // Ends the loop, deletes the worker on its thread and joins the thread. From the thread that
    // started it.
    void stop(Queued queued = Queued::Run);

    bool isRunning() const { return m_thread.joinable(); }

private:
    QString m_name;
    std::thread m_thread;
    QObject *m_worker = nullptr;
    QThread *m_qthread = nullptr; // Qt's view of m_thread, while it runs
};

} // namespace vendara
