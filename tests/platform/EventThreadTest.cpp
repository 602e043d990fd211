// A worker thread runs what was queued for it before it stops, and is wholly gone once stop()
// returns, its thread-local clean-up included.

#include "platform/base/EventThread.h"

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vendara;

TEST(EventThread, QueuedWorkRunsInOrderOnTheThreadWhichThenDeletesTheWorker) {
    EventThread thread(QStringLiteral("test worker"));
    auto *worker = new QObject;
    // Touched on the worker thread only, until stop() has joined it.
    std::vector<int> ran;
    std::thread::id ranOn, deletedOn;
    QObject::connect(worker, &QObject::destroyed,
                     [&deletedOn] { deletedOn = std::this_thread::get_id(); });
    thread.start(worker);
    for (int i = 0; i < 200; ++i) {
        QMetaObject::invokeMethod(
            worker,
            [&ran, &ranOn, i] {
                ranOn = std::this_thread::get_id();
                ran.push_back(i);
            },
            Qt::QueuedConnection);
    }
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(ran[size_t(i)], i);
    }
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(deletedOn, ranOn);
}

namespace {

// A library's per-thread state, freed as its thread ends (as OpenSSL's is under libpq). Slow,
// so that anything returning before the thread has ended sees it still there.
std::atomic<bool> perThreadStateFreed{false};

struct PerThreadState {
    ~PerThreadState() {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        perThreadStateFreed = true;
    }
};

} // namespace

TEST(EventThread, StopReturnsOnlyOnceTheThreadsPerThreadStateIsFreed) {
    for (const auto queued : {EventThread::Queued::Run, EventThread::Queued::Drop}) {
        perThreadStateFreed = false;
        EventThread thread(QStringLiteral("test worker"));
        auto *worker = new QObject;
        thread.start(worker);
        std::atomic<bool> used{false};
        QMetaObject::invokeMethod(
            worker,
            [&used] {
                thread_local PerThreadState state;
                (void)state;
                used = true;
            },
            Qt::QueuedConnection);
        while (!used) {
            std::this_thread::yield();
        }
        thread.stop(queued);
        EXPECT_TRUE(perThreadStateFreed) << (queued == EventThread::Queued::Run ? "Run" : "Drop");
    }
}
