// vendara-screenshots DIR: renders every screen that exists, in a demo state, to
// DIR/<ScreenClass>[-state].png without a display. Screens of later work add a block here.
#include "AppDriver.h"
#include "AppointmentsScreenshots.h"
#include "CalendarScreenshots.h"
#include "CaseSheetScreenshots.h"
#include "ConsultationScreenshots.h"
#include "MessagingScreenshots.h"
#include "OfflineScreenshots.h"
#include "ScreenshotRecorder.h"
#include "SheetsScreenshots.h"
#include "TherapyScreenshots.h"
#include "TimelineScreenshots.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ButtonDimming.h"
#include "platform/ui/Style.h"
#include "platform/ui/Switch.h"
#include "platform/ui/auth/OwnerAuthenticationDialog.h"
#include "views/AppStyleSheet.h"
#include "views/LoadingOverlay.h"

#include <QApplication>
#include <QLabel>
#include <QTextStream>

using namespace vendara;
using namespace vendara::test;

namespace {
// The page chooser's label and the page shown under it agree.
QString showsPage(HomeTabBarController *home, const QString &page) {
    // Returns the empty string that ShotExpectation::state treats as right only when the page
    // chooser's label equals `page` and the selected page exists and has appeared. The label is
    // checked first, so a wrong label is reported even when no page is shown.
    const QString label = home->pageNameLabel()->text();
    ViewController *shown = home->selectedViewController();
    if (label != page) {
        return QStringLiteral("the page chooser reads \"%1\", not \"%2\"").arg(label, page);
    }
    if (!shown || !shown->isAppeared()) {
        return QStringLiteral("no page is shown");
    }
    return {};
}
} // namespace

int main(int argc, char **argv) {
    // Exactly one argument, the output directory, is accepted; anything else exits with 2, apart
    // from the 1 used below when a screen cannot be reached and by finish().
    if (argc != 2) {
        QTextStream(stderr) << "usage: vendara-screenshots DIR\n";
        return 2;
    }
    // The config, data and runtime folders are pointed into a temporary directory that is removed
    // when main returns. The run therefore starts from no stored settings or data. The runtime
    // folder is made owner-only because Qt expects XDG_RUNTIME_DIR to have those permissions.
    QTemporaryDir folders;
    qputenv("XDG_CONFIG_HOME", folders.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folders.filePath(QStringLiteral("data")).toUtf8());
    QDir().mkpath(folders.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(folders.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", folders.filePath(QStringLiteral("runtime")).toUtf8());
    // Offscreen rendering unless the caller already chose a platform, so no display is needed; a
    // chosen platform is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The environment must be set before QApplication exists, since the platform plugin and
    // standard paths are read from it at construction.
    QApplication application(argc, argv);
    ButtonDimming::install(application);
    Style::install(application, AppStyleSheet);
    // Every shot below goes through this recorder; it checks the expectation and the top screen
    // before writing DIR/<name>.png.
    ScreenshotRecorder save(QString::fromLocal8Bit(argv[1]));

    const QString doctor = QStringLiteral("dr.meera");
    const QString password = QStringLiteral("Tulsi-garden-17");
    // A PAM service this computer does not have: owner unlock is not available here.
    AppDriver driver(QStringLiteral("vendara-screenshots-unset"));
    driver.addAccount(doctor, password.toUtf8());
    // A demo day that fails to load is only reported; the run goes on, and later state checks
    // record what is missing.
    if (!loadDemoDay(driver)) {
        QTextStream(stderr) << "could not load the demo day\n";
    }
    // Without a login screen nothing can be reached, so the run stops with 1 and no finish()
    // report.
    LoginTableViewController *login = driver.launch();
    if (!login) {
        return 1;
    }

    // Login, with the user name typed.
    driver.type(login->loginField(), doctor);
    // The recorder calls this lambda when the shot is taken, so it sees the field as it is at that
    // moment.
    save(QStringLiteral("LoginTableViewController"), {[&] {
             return login->loginField()->text() == doctor ? QString()
                                                          : QStringLiteral("no user name typed");
         }});

    // A wrong password is tapped in, then the run waits up to 10000 ms for anything to be
    // presented; the expectation then requires it to be an AlertController.
    driver.type(login->passwordField(), QStringLiteral("wrong"));
    tap(login->logInButton());
    waitUntil([&] { return login->presentedViewController() != nullptr; }, 10000);
    save(QStringLiteral("LoginTableViewController-wrongPassword"), {[&] {
             return qobject_cast<AlertController *>(login->presentedViewController())
                        ? QString()
                        : QStringLiteral("no alert for the wrong password");
         }});
    // The alert's first button closes it, and the wait for nothing presented keeps it from lying
    // over the next shot.
    if (auto *alert = qobject_cast<AlertController *>(login->presentedViewController())) {
        tap(alert->buttons().value(0));
    }
    waitUntil([&] { return !login->presentedViewController(); });

    // The owner-authentication dialog as PAM's password question shows it.
    auto *dialog = new OwnerAuthenticationDialog({QStringLiteral("Log in to your account"),
                                                  QStringLiteral("Password: "), false,
                                                  QStringLiteral("Cancel")},
                                                 [](std::optional<QByteArray>) {});
    // The dialog is presented directly on the login screen with a callback that ignores the
    // answer, so only its look is recorded; it is dismissed right after.
    login->present(dialog, true);
    save(QStringLiteral("OwnerAuthenticationDialog"));
    dialog->dismiss(false);
    waitUntil([&] { return !login->presentedViewController(); });

    // Home as it opens after login: the day page.
    driver.logIn(doctor, password);
    // Every later block needs home, so a login that never reaches it ends the run with 1.
    HomeTabBarController *home = driver.waitForHome();
    if (!home) {
        return 1;
    }
    // Home opens on the day page: the day page's own picture may be this one.
    save(QStringLiteral("HomeTabBarController"),
         {[&] { return showsPage(home, QStringLiteral("Day")); },
          QStringLiteral("DayViewController")});

    // The settings page, reached through the page chooser, with finger drawing on.
    SettingsTableViewController *settings = driver.settingsPage();
    // A missing settings page still goes through save, so it becomes a recorded failure rather
    // than a crash; each expectation checks `settings` first.
    if (settings) {
        tap(settings->fingerDrawingSwitvh());
    }
    // The state needs both the switch turned on and the page chooser reading "Settings".
    save(QStringLiteral("SettingsTableViewController"), {[&] {
             return settings && settings->fingerDrawingSwitvh()->isOn()
                        ? showsPage(home, QStringLiteral("Settings"))
                        : QStringLiteral("finger drawing is not on");
         }});

    // Device-owner unlock turned on where this computer has no owner authentication.
    if (settings) {
        // Turning this switch on is expected to present an alert, because the driver's PAM service
        // does not exist here.
        tap(settings->biometricSwitch());
        waitUntil([&] { return settings->presentedViewController() != nullptr; });
    }
    save(QStringLiteral("SettingsTableViewController-ownerUnlockUnavailable"), {[&] {
             return settings && qobject_cast<AlertController *>(settings->presentedViewController())
                        ? QString()
                        : QStringLiteral("no alert says why owner unlock cannot be used");
         }});
    if (settings) {
        if (auto *alert = qobject_cast<AlertController *>(settings->presentedViewController())) {
            tap(alert->buttons().value(0));
        }
        waitUntil([&] { return !settings->presentedViewController(); });
    }

    // The chooser is dismissed without animation after its shot so home is on top for the modules
    // below.
    driver.openPageChoser();
    save(QStringLiteral("HomeTabBarController-pageChoser"));
    home->presentedViewController()->dismiss(false);
    waitUntil([&] { return !home->presentedViewController(); });

    // These modules run in this order on the same driver, each starting from the state the one
    // before left.
    appointmentsScreenshots(driver, save);
    calendarScreenshots(driver, save);
    consultationScreenshots(driver, save);
    caseSheetScreenshots(driver, save);
    therapyScreenshots(driver, save);
    // The sheets module also gets the output directory, because it writes PDFs and their page PNGs
    // beside the pictures.
    sheetsScreenshots(driver, save, QString::fromLocal8Bit(argv[1]));
    timelineScreenshots(driver, save);
    messagingScreenshots(driver, save);

    // The overlay is put over the main window for one shot and removed right after.
    showLoadingOverlay(driver.app->window());
    save(QStringLiteral("LoadingOverlay"));
    hideLoadingOverlay(driver.app->window());

    // The application is quit before the offline screens, which get only the recorder. finish()
    // then compares all pictures and turns the failures into the exit status.
    driver.quit();
    offlineScreenshots(save);
    return save.finish();
}
