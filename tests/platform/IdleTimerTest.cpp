/*
 * Tests IdleTimer, which emits timedOut once its interval passes with no activity noted. Also
 * tests InputActivityFilter, which reports user input events anywhere in the application without
 * consuming them. Most cases inject a clock function, so time moves only when the test sets it and
 * calls check(); one case uses the real clock to show the timer wakes by itself.
 */
#include "platform/base/IdleTimer.h"
#include "platform/base/InputActivityFilter.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace vendara;
using vendara::test::waitUntil;

namespace {

// A timer on a clock the test moves by hand.
struct ManualIdle {
    qint64 now = 0;
    int timeouts = 0;
    // The clock lambda reads now, so now must be declared before timer, because members are
    // initialized in declaration order.
    IdleTimer timer{nullptr, [this] { return now; }};
    ManualIdle() {
        QObject::connect(&timer, &IdleTimer::timedOut, [this] { ++timeouts; });
    }
    void at(qint64 ms) {
        now = ms;
        timer.check();
    }
};

TEST(IdleTimer, TimesOutOncePeriodAfterTheLastActivity) {
    struct Step {
        qint64 at;
        bool activity;
        int timeoutsAfter;
        qint64 remainingAfter;
    };
    // Period 1000 ms, started at 0.
    const Step steps[] = {
        {400, true, 0, 1000},  // input: counting starts over
        {1000, false, 0, 400}, // 1000 ms after the start but only 600 after the input
        {1399, false, 0, 1},   {1400, false, 1, -1}, // due: one signal, then it stops
        {5000, false, 1, -1},                        // and stays quiet
    };
    ManualIdle idle;
    idle.timer.setInterval(1000);
    idle.timer.start();
    // remaining() counts from the later of start and last activity: at 1000 the input at 400
    // leaves 400 ms. After the timer fires, remaining() is -1 because no timeout is pending.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.at);
        idle.now = step.at;
        if (step.activity) {
            idle.timer.noteActivity();
        }
        idle.timer.check();
        EXPECT_EQ(idle.timeouts, step.timeoutsAfter);
        EXPECT_EQ(idle.timer.remaining(), step.remainingAfter);
    }
    EXPECT_FALSE(idle.timer.isActive());

    // Started again, it counts from then.
    idle.timer.start();
    // Restarted at 5000, the timer is due at 6000, so 5999 is still one short.
    idle.at(5999);
    EXPECT_EQ(idle.timeouts, 1);
    idle.at(6000);
    EXPECT_EQ(idle.timeouts, 2);
}

TEST(IdleTimer, NoPeriodOrStoppedNeverTimesOutAndAShorterPeriodCountsFromTheLastInput) {
    ManualIdle off;
    off.timer.setInterval(0);
    off.timer.start();
    // A zero interval disables the timer: a full day passes with no signal, and remaining()
    // reports -1.
    off.at(24 * 3600 * 1000LL);
    EXPECT_EQ(off.timeouts, 0);
    EXPECT_EQ(off.timer.remaining(), -1);

    ManualIdle stopped;
    stopped.timer.setInterval(100);
    stopped.timer.start();
    stopped.timer.stop();
    stopped.at(1000);
    EXPECT_EQ(stopped.timeouts, 0);

    // Ten minutes, then changed to two after five quiet minutes: due at once.
    ManualIdle shortened;
    shortened.timer.setInterval(600000);
    shortened.timer.start();
    shortened.at(300000);
    EXPECT_EQ(shortened.timeouts, 0);
    // The shorter interval is measured against the quiet time already spent, so 300000 ms idle
    // already exceeds the new 120000 and the next check fires.
    shortened.timer.setInterval(120000);
    shortened.at(300000);
    EXPECT_EQ(shortened.timeouts, 1);
}

TEST(IdleTimer, WakesByItselfOnTheRealClock) {
    IdleTimer timer;
    int timeouts = 0;
    QObject::connect(&timer, &IdleTimer::timedOut, [&] { ++timeouts; });
    timer.setInterval(50);
    timer.start();
    // There is no manual clock here, so the default timer must schedule its own wake-up; waitUntil
    // allows up to 5000 ms for the single signal.
    ASSERT_TRUE(waitUntil([&] { return timeouts == 1; }, 5000));
    EXPECT_FALSE(timer.isActive());
}

TEST(InputActivityFilter, SeesInputToAnyWidgetAndLetsItThrough) {
    int inputs = 0;
    InputActivityFilter filter([&] { ++inputs; });
    filter.install();
    QLineEdit field;
    field.show();
    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(field.text(), QStringLiteral("ab")) << "the keys still reach the field";
    // Only a lower bound is checked, since each key may be reported as more than one input event.
    EXPECT_GE(inputs, 2);
    const int afterKeys = inputs;
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_GT(inputs, afterKeys);

    // Painting, resizing and timers are not input.
    const int before = inputs;
    field.resize(200, 40);
    field.repaint();
    QTimerEvent timer(1);
    QApplication::sendEvent(&field, &timer);
    EXPECT_EQ(inputs, before);
    // isInput() is static and classifies by event type alone, so bare QEvents are enough.
    EXPECT_TRUE(InputActivityFilter::isInput(std::make_unique<QEvent>(QEvent::TabletMove).get()));
    EXPECT_FALSE(InputActivityFilter::isInput(std::make_unique<QEvent>(QEvent::Paint).get()));
}

} // namespace
