#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace vendara {

// Tells once when a period has passed without activity. Noting activity only stores the time
// (it is called for every input event); the timer wakes when the period could have run out
// and looks again, so a steady stream of input costs no timer restarts.
class IdleTimer : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock; tests pass their own.
    using Clock = std::function<qint64()>;

    explicit IdleTimer(QObject *parent = nullptr, Clock clock = {});

    // The period in milliseconds; 0 or less never times out. Takes effect at once, counted
    // from the last activity.
    void setInterval(qint64 ms);
    qint64 interval() const { return m_interval; }

    // Starts counting from now; a running timer starts over.
    void start();
    void stop();
    bool isActive() const { return m_active; }

    void noteActivity();
    // Milliseconds left before it times out (0 once due); -1 when stopped or without a period.
    qint64 remaining() const;

    // Emits timedOut() and stops when the period has passed; otherwise waits again. The timer
    // calls this; tests with their own clock call it after moving the clock on.
    void check();

Q_SIGNALS:
    void timedOut();

private:
    void schedule();

    Clock m_clock;
    QTimer m_timer;
    qint64 m_interval = 0;
    qint64 m_lastActivity = 0;
    bool m_active = false;
};

} // namespace vendara
