/*
 * Times inactivity by comparing stored activity times with a clock whenever a single-shot coarse
 * timer fires. start, setInterval and check reschedule the timer for the time that remains.
 */
#include "platform/base/IdleTimer.h"

#include <QElapsedTimer>

#include <limits>

namespace vendara {

namespace {
qint64 monotonicMs() {
    // The clock starts on first use, so times are counted from then.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
} // namespace

IdleTimer::IdleTimer(QObject *parent, Clock clock)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock(monotonicMs)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IdleTimer::check);
}

void IdleTimer::setInterval(qint64 ms) {
    // A negative period clamps to 0, which disables the timeout.
    m_interval = qMax<qint64>(0, ms);
    if (m_active) {
        schedule();
    }
}

void IdleTimer::start() {
    m_active = true;
    m_lastActivity = m_clock();
    schedule();
}

void IdleTimer::stop() {
    m_active = false;
    m_timer.stop();
}

void IdleTimer::noteActivity() {
    m_lastActivity = m_clock();
}

qint64 IdleTimer::remaining() const {
    if (!m_active || m_interval <= 0) {
        return -1;
    }
    // For example, with last activity at 1000, a period of 300 and the time at 1200, the result is
    // 100; at 1400 it is 0.
    return qMax<qint64>(0, m_lastActivity + m_interval - m_clock());
}

void IdleTimer::check() {
    const qint64 left = remaining();
    // -1 means stopped or no period: the timer is not started again.
    if (left < 0) {
        return;
    }
    if (left == 0) {
        stop();
        Q_EMIT timedOut();
        return;
    }
    // Activity since the timer was set moved the deadline, so the timer waits for what remains.
    schedule();
}

void IdleTimer::schedule() {
    const qint64 left = remaining();
    if (left < 0) {
        m_timer.stop();
        return;
    }
    // QTimer takes an int; a longer wait simply looks again later.
    m_timer.start(int(qMin<qint64>(left, std::numeric_limits<int>::max())));
}

} // namespace vendara
