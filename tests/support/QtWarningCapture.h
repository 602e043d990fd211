/*
 * Records Qt warning, critical and fatal messages into a list held in function-local statics,
 * since the installed handler is a plain function with no object to reach. Construction clears the
 * list and installs the handler, and destruction reinstates the handler that was there before.
 */
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vendara::test {

// Collects every Qt warning, critical and fatal message written while it lives (from any
// thread); the messages still reach the previous handler.
class QtWarningCapture {
public:
    QtWarningCapture() {
        QMutexLocker lock(&mutex());
        messages().clear();
        // The replaced handler is kept twice: in the object, to reinstate it on destruction, and
        // in a static, so handle can pass each message on.
        m_previous = qInstallMessageHandler(&handle);
        previous() = m_previous;
    }
    ~QtWarningCapture() { qInstallMessageHandler(m_previous); }
    QtWarningCapture(const QtWarningCapture &) = delete;
    QtWarningCapture &operator=(const QtWarningCapture &) = delete;

    QStringList all() const {
        QMutexLocker lock(&mutex());
        return messages();
    }

private:
    // Debug and info messages are not recorded but are still passed on.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
            QMutexLocker lock(&mutex());
            messages().append(text);
        }
        if (QtMessageHandler next = previous()) {
            next(type, context, text);
        }
    }
    static QMutex &mutex() {
        static QMutex m;
        return m;
    }
    static QStringList &messages() {
        static QStringList list;
        return list;
    }
    static QtMessageHandler &previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace vendara::test
