#include "AppDelegate.h"
#include "platform/AllocatorTuning.h"
#include "platform/ButtonDimming.h"
#include "platform/Console.h"
#include "platform/KeyboardNotifications.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    (void)!::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the application the ordinary way, so termination handling runs.
void quitOnSignals(QApplication &application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte;
        (void)!::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse();
    QApplication::setApplicationName(QStringLiteral("Vendara Doctor"));
    QApplication::setOrganizationName(QStringLiteral("Vendara"));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    vendara::ButtonDimming::install(application);
    vendara::Keyboard::install(application);
    quitOnSignals(application);

    vendara::AppDelegate delegate;
    QString error;
    if (!delegate.didFinishLaunching(&error)) {
        vendara::Console::line(QStringLiteral("Error : ") + error);
        return 1;
    }
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.willTerminate(); });
    return application.exec();
}
