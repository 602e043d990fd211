// vendara-screenshots DIR: renders every screen that exists, in a demo state, to
// DIR/<ScreenClass>[-state].png without a display. Screens of later work add a block here.
#include "AppDriver.h"
#include "AppointmentsScreenshots.h"
#include "CalendarScreenshots.h"
#include "CaseSheetScreenshots.h"
#include "ConsultationScreenshots.h"
#include "MessagingScreenshots.h"
#include "platform/AlertController.h"
#include "platform/ButtonDimming.h"
#include "platform/OwnerAuthenticationDialog.h"
#include "platform/Switch.h"
#include "views/LoadingOverlay.h"

#include <QApplication>
#include <QTextStream>

using namespace vendara;
using namespace vendara::test;

namespace {
QString outputDir;
int written = 0;

void save(const QString &name) {
    settle(450); // animations finish
    QWidget *window = Window::keyWindow();
    const QString path = QDir(outputDir).filePath(name + QStringLiteral(".png"));
    if (window && window->grab().save(path)) {
        QTextStream(stdout) << path << '\n';
        ++written;
    } else {
        QTextStream(stderr) << "could not write " << path << '\n';
    }
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        QTextStream(stderr) << "usage: vendara-screenshots DIR\n";
        return 2;
    }
    QTemporaryDir folders;
    qputenv("XDG_CONFIG_HOME", folders.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folders.filePath(QStringLiteral("data")).toUtf8());
    QDir().mkpath(folders.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(folders.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", folders.filePath(QStringLiteral("runtime")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ButtonDimming::install(application);
    outputDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputDir);

    const QString doctor = QStringLiteral("dr.meera");
    const QString password = QStringLiteral("Tulsi-garden-17");
    AppDriver driver;
    driver.addAccount(doctor, password.toUtf8());
    if (!loadDemoDay(driver)) {
        QTextStream(stderr) << "could not load the demo day\n";
    }
    LoginTableViewController *login = driver.launch();
    if (!login) {
        return 1;
    }

    // Login, with the user name typed.
    driver.type(login->loginField(), doctor);
    save(QStringLiteral("LoginTableViewController"));

    driver.type(login->passwordField(), QStringLiteral("wrong"));
    tap(login->logInButton());
    waitUntil([&] { return login->presentedViewController() != nullptr; }, 10000);
    save(QStringLiteral("LoginTableViewController-wrongPassword"));
    if (auto *alert = qobject_cast<AlertController *>(login->presentedViewController())) {
        tap(alert->buttons().value(0));
    }
    waitUntil([&] { return !login->presentedViewController(); });

    // The owner-authentication dialog as PAM's password question shows it.
    auto *dialog = new OwnerAuthenticationDialog({QStringLiteral("Log in to your account"),
                                                  QStringLiteral("Password: "), false,
                                                  QStringLiteral("Cancel")},
                                                 [](std::optional<QByteArray>) {});
    login->present(dialog, true);
    save(QStringLiteral("OwnerAuthenticationDialog"));
    dialog->dismiss(false);
    waitUntil([&] { return !login->presentedViewController(); });

    // Home on the settings page.
    driver.logIn(doctor, password);
    HomeTabBarController *home = driver.waitForHome();
    if (!home) {
        return 1;
    }
    if (auto *settings = driver.showPage<SettingsTableViewController>()) {
        tap(settings->biometricSwitch());
    }
    save(QStringLiteral("HomeTabBarController"));
    save(QStringLiteral("SettingsTableViewController"));

    driver.openPageChoser();
    save(QStringLiteral("HomeTabBarController-pageChoser"));
    home->presentedViewController()->dismiss(false);
    waitUntil([&] { return !home->presentedViewController(); });

    appointmentsScreenshots(driver, save);
    calendarScreenshots(driver, save);
    consultationScreenshots(driver, save);
    caseSheetScreenshots(driver, save, outputDir);
    messagingScreenshots(driver, save);

    showLoadingOverlay(driver.app->window());
    save(QStringLiteral("LoadingOverlay"));
    hideLoadingOverlay(driver.app->window());

    driver.app->services().preferences.setBool(BiometricPreference, false);
    driver.quit();
    return written > 0 ? 0 : 1;
}
