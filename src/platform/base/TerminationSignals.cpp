/*
 * Turns SIGINT and SIGTERM into a byte on a socket pair, so the event loop reads it and calls
 * QCoreApplication::quit() outside the signal handler.
 */
#include "platform/base/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vendara {

namespace {

// Both ends are -1 until the first call. The pair is then made once per process, and later calls
// reuse it.
int signalPipe[2] = {-1, -1};

// Only write() is called here, so the handler does no work that is not allowed inside a signal
// handler.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void quitOnTerminationSignals(QObject *owner) {
    if (signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    // Reading the byte empties the socket, so the notifier does not fire again for the same
    // signal.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        [[maybe_unused]] auto read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace vendara
