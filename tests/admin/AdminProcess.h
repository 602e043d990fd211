/*
 * Starts the vendara-admin binary with the given environment, feeds it input on stdin, waits for
 * it to exit and returns its status with stdout and stderr decoded as UTF-8.
 */
#pragma once

// Runs the real vendara-admin program, as a clinic administrator would.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace vendara::test {

struct AdminResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline AdminResult runAdmin(const QProcessEnvironment &environment, const QStringList &args,
                            const QByteArray &input = {}, int timeoutMs = 20000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(VENDARA_ADMIN_BINARY, args);
    // Closing the write channel after the input lets a command that reads stdin see end of file; a
    // timeout only records a failure naming the arguments, and a result is still returned.
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << args.join(' ').toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace vendara::test
