#pragma once

#include "platform/base/NotificationCenter.h"

#include <QRect>

class QGuiApplication;

namespace vendara {

// The on-screen keyboard as notifications of the default centre: will-show (also when its
// frame changes while it shows) and will-hide, each with the keyboard's end frame in window
// coordinates under FrameEndUserInfoKey.
namespace Keyboard {

inline const QString WillShowNotification = QStringLiteral("KeyboardWillShowNotification");
inline const QString WillHideNotification = QStringLiteral("KeyboardWillHideNotification");
inline const QString FrameEndUserInfoKey = QStringLiteral("KeyboardFrameEndUserInfoKey");

Notification willShow(const QRect &frameEnd);
Notification willHide(const QRect &frameEnd);
// The end frame a notification carries; an empty rectangle when it has none.
QRect frameEnd(const Notification &notification);

// Feeds the notifications from Qt's input method (its visibility and keyboard rectangle).
// Install once, after the application object exists.
void install(QGuiApplication &application);

} // namespace Keyboard

} // namespace vendara
