#pragma once

#include "platform/base/Console.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace vendara::test {

// What the code under test wrote to the console, in order (from any thread).
class ConsoleCapture {
public:
    ConsoleCapture() {
        QMutexLocker lock(&mutex());
        lines().clear();
        Console::setSink([](const QString &text) {
            // Called under Console's own lock.
            lines().append(text);
        });
    }
    ~ConsoleCapture() { Console::setSink(nullptr); }

    QStringList all() const {
        QMutexLocker lock(&mutex());
        return lines();
    }
    bool contains(const QString &text) const { return all().contains(text); }
    bool waitFor(const QString &text, int ms = 5000) const {
        return waitUntil([&] { return contains(text); }, ms);
    }

private:
    static QMutex &mutex() {
        static QMutex m;
        return m;
    }
    static QStringList &lines() {
        static QStringList l;
        return l;
    }
};

// A tap in the middle of a widget, as a finger would give it.
inline void tap(QWidget *widget, QPoint at = {}) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// A horizontal drag on a widget from `from` by `dx` in steps, with the finger down throughout.
inline void drag(QWidget *widget, QPoint from, int dx) {
    // The finger moves over the screen; the widget may move under it.
    const QPoint start = widget->mapToGlobal(from);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint global = start + QPoint(dx * i / steps, 0);
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(start + QPoint(dx, 0)));
}

// Runs the event loop until `widget` has been deleted (deleteLater included).
template <typename T> bool waitUntilDeleted(const QPointer<T> &object) {
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return object.isNull();
    });
}

template <typename T> T *findVisible(QWidget *root, const QString &name = {}) {
    for (T *candidate : root->findChildren<T *>(name)) {
        if (candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

inline QAbstractButton *buttonWithText(QWidget *root, const QString &text) {
    for (auto *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace vendara::test
