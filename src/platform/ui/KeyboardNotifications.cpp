/*
 * Turns Qt input-method signals into keyboard notifications posted to the default
 * NotificationCenter. Each notification carries the keyboard rectangle, aligned to whole pixels,
 * under FrameEndUserInfoKey. The connections use the application object as their context.
 */
#include "platform/ui/KeyboardNotifications.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace vendara::Keyboard {

namespace {
Notification keyboardNotification(const QString &name, const QRect &frameEnd) {
    return {name, {{FrameEndUserInfoKey, frameEnd}}};
}
} // namespace

Notification willShow(const QRect &frameEnd) {
    return keyboardNotification(WillShowNotification, frameEnd);
}

Notification willHide(const QRect &frameEnd) {
    return keyboardNotification(WillHideNotification, frameEnd);
}

QRect frameEnd(const Notification &notification) {
    return notification.userInfo.value(FrameEndUserInfoKey).toRect();
}

void install(QGuiApplication &application) {
    // A function-local flag makes every later install call return early, so no notification is
    // posted twice.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QInputMethod *input = QGuiApplication::inputMethod();
    const auto frame = [input] { return input->keyboardRectangle().toAlignedRect(); };
    QObject::connect(input, &QInputMethod::visibleChanged, &application, [input, frame] {
        // One visibility signal gives will-show or will-hide, chosen by whether the keyboard is
        // visible now.
        NotificationCenter::defaultCenter().post(input->isVisible() ? willShow(frame())
                                                                    : willHide(frame()));
    });
    // A keyboard that changes size while it shows announces its new frame.
    QObject::connect(input, &QInputMethod::keyboardRectangleChanged, &application, [input, frame] {
        if (input->isVisible()) {
            NotificationCenter::defaultCenter().post(willShow(frame()));
        }
    });
}

} // namespace vendara::Keyboard
