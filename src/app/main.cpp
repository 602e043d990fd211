/*
 * Starts the doctor's tablet application. A --version/-v or --help/-h argument is answered on
 * stdout before any Qt object exists. Otherwise the QApplication is created, and the button
 * dimming, style sheet, keyboard handling and termination-signal quitting are installed on it. The
 * configuration is then made the application settings, and the log file is taken from its "log"
 * key. Launch passes to AppDelegate; a failed launch prints its error and exits with 1.
 */
#include "app/AppDelegate.h"
#include "model/Configuration.h"
#include "platform/base/AllocatorTuning.h"
#include "platform/base/Console.h"
#include "platform/base/TerminationSignals.h"
#include "platform/ui/ButtonDimming.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Style.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {
// Answered before Qt starts, so that they work without a display.
int answerWithoutDisplay(const char *argument) {
    // Returns the exit code for an argument it handles, and -1 for any other argument.
    if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
        std::printf("vendara %s\n", VENDARA_VERSION);
        return 0;
    }
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::printf("Usage: vendara [--version]\n\n"
                    "Vendara Doctor, the clinic doctor's tablet application. It reads the same\n"
                    "configuration as vendara-admin (~/.config/vendara/vendara.conf or\n"
                    "VENDARA_CONFIG; every key also as VENDARA_<KEY>).\n");
        return 0;
    }
    return -1;
}
} // namespace

int main(int argc, char **argv) {
    // The first recognised argument decides the exit. Arguments it does not recognise are left for
    // QApplication.
    for (int i = 1; i < argc; ++i) {
        const int answered = answerWithoutDisplay(argv[i]);
        if (answered >= 0) {
            return answered;
        }
    }
    vendara::keepFreedMemoryForReuse();
    QApplication::setApplicationName(QStringLiteral("Vendara Doctor"));
    QApplication::setOrganizationName(QStringLiteral("Vendara"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vendara"));
    // This has to be set before QApplication is constructed. PassThrough keeps fractional scale
    // factors such as 1.5 instead of rounding them.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    vendara::ButtonDimming::install(application);
    vendara::Style::install(application, vendara::AppStyleSheet);
    vendara::Keyboard::install(application);
    vendara::quitOnTerminationSignals(&application);
    vendara::Configuration::useAsApplicationSettings();
    // The configuration is made the application settings on the line before, and only then is the
    // "log" key read.
    vendara::Console::setLogFile(vendara::Configuration().value(QStringLiteral("log")));

    vendara::AppDelegate delegate;
    QString error;
    if (!delegate.didFinishLaunching(&error)) {
        vendara::Console::line(QStringLiteral("Error : ") + error);
        return 1;
    }
    // willTerminate runs when the event loop is about to quit. At that point the delegate on this
    // stack frame still exists.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.willTerminate(); });
    return application.exec();
}
