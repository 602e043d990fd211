#include "AppDelegate.h"
#include "model/Configuration.h"
#include "platform/AllocatorTuning.h"
#include "platform/ButtonDimming.h"
#include "platform/Console.h"
#include "platform/KeyboardNotifications.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse();
    QApplication::setApplicationName(QStringLiteral("Vendara Doctor"));
    QApplication::setOrganizationName(QStringLiteral("Vendara"));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    vendara::ButtonDimming::install(application);
    vendara::Keyboard::install(application);
    vendara::quitOnTerminationSignals(&application);
    vendara::Configuration::useAsApplicationSettings();
    vendara::Console::setLogFile(vendara::Configuration().value(QStringLiteral("log")));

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
