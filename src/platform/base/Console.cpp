/*
 * Writes each message as one UTF-8 line to an optional sink, to stderr and to an optional log
 * file, with one mutex guarding the sink, the path and the writes together.
 */
#include "platform/base/Console.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace vendara {

namespace {
QMutex consoleMutex;
Console::Sink consoleSink = nullptr;
QString logPath;
} // namespace

void Console::line(const QString &text) {
    QString oneLine = text;
    // For example, "a\nb" becomes "a b".
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = oneLine.toUtf8() + '\n';

    QMutexLocker lock(&consoleMutex);
    if (consoleSink) {
        consoleSink(oneLine);
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    if (!logPath.isEmpty()) {
        // The file is opened per line, so a new path takes effect with the next line.
        QFile log(logPath);
        if (log.open(QIODevice::Append | QIODevice::WriteOnly)) {
            log.write(bytes);
        }
    }
}

void Console::setLogFile(const QString &path) {
    QMutexLocker lock(&consoleMutex);
    logPath = path;
}

void Console::setSink(Sink sink) {
    QMutexLocker lock(&consoleMutex);
    consoleSink = sink;
}

} // namespace vendara
