/*
 * Tests NotificationCenter, which delivers a posted Notification, a name with a payload, to
 * handlers registered per observer object and name, in registration order. Observers can be
 * removed by name or altogether, and destroyed observers are not called. Also checks that the
 * keyboard helpers build notifications carrying the end frame and read that frame back.
 */
#include "platform/base/NotificationCenter.h"
#include "ScreenTestSupport.h"
#include "platform/ui/KeyboardNotifications.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vendara;

namespace {

TEST(NotificationCenter, DeliversToObserversOfTheNameInOrder) {
    NotificationCenter center;
    QObject first;
    QObject second;
    QStringList heard;
    center.addObserver(&first, QStringLiteral("ping"),
                       [&](const Notification &n) { heard << "first " + n.name; });
    center.addObserver(&second, QStringLiteral("ping"),
                       [&](const Notification &n) { heard << "second " + n.name; });
    center.addObserver(&second, QStringLiteral("pong"),
                       [&](const Notification &n) { heard << "second " + n.name; });
    center.post({QStringLiteral("ping"), {}});
    EXPECT_EQ(heard, (QStringList{"first ping", "second ping"}));

    heard.clear();
    // Removing by name leaves the observer's other registrations in place.
    center.removeObserver(&second, QStringLiteral("ping"));
    center.post({QStringLiteral("ping"), {}});
    center.post({QStringLiteral("pong"), {}});
    EXPECT_EQ(heard, (QStringList{"first ping", "second pong"}));
    EXPECT_FALSE(center.isObserving(&second, QStringLiteral("ping")));
    EXPECT_TRUE(center.isObserving(&second, QStringLiteral("pong")));

    heard.clear();
    center.removeObserver(&second);
    center.post({QStringLiteral("pong"), {}});
    EXPECT_TRUE(heard.isEmpty());
}

TEST(NotificationCenter, DestroyedObserverHearsNothing) {
    NotificationCenter center;
    int calls = 0;
    auto observer = std::make_unique<QObject>();
    center.addObserver(observer.get(), QStringLiteral("ping"),
                       [&](const Notification &) { ++calls; });
    // The observer is destroyed without removeObserver(), so the center has to stop calling its
    // handler on its own.
    observer.reset();
    center.post({QStringLiteral("ping"), {}});
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, ObserverRemovedByAnEarlierHandlerIsSkipped) {
    NotificationCenter center;
    QObject first;
    auto second = std::make_unique<QObject>();
    int secondCalls = 0;
    center.addObserver(&first, QStringLiteral("ping"),
                       [&](const Notification &) { second.reset(); });
    center.addObserver(second.get(), QStringLiteral("ping"),
                       [&](const Notification &) { ++secondCalls; });
    center.post({QStringLiteral("ping"), {}});
    EXPECT_EQ(secondCalls, 0);
}

TEST(KeyboardNotifications, CarryTheKeyboardsEndFrame) {
    const QRect frame(0, 416, 1024, 352);
    const Notification show = Keyboard::willShow(frame);
    EXPECT_EQ(show.name, Keyboard::WillShowNotification);
    EXPECT_EQ(Keyboard::frameEnd(show), frame);
    const Notification hide = Keyboard::willHide(frame);
    EXPECT_EQ(hide.name, Keyboard::WillHideNotification);
    EXPECT_EQ(Keyboard::frameEnd(hide), frame);
    // A notification without a frame yields an empty rectangle.
    EXPECT_TRUE(Keyboard::frameEnd({Keyboard::WillShowNotification, {}}).isEmpty());
}

} // namespace
