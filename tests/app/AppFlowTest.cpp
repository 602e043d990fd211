/*
 * End-to-end tests that drive the running application through AppDriver: the login screen's layout
 * and its refusals, signing in to the home tab bar, the page chooser popover, the month-to-day
 * hand-off, the settings switches and log-out, device-owner unlock through a PAM test wrapper, and
 * the app delegate's fatal path when the local store cannot be opened. Each test builds its own
 * AppDriver and registers accounts before launching. Most screen changes are awaited with
 * waitUntil polling, with a few short settle pauses. The two helpers below poll for a presented
 * alert or a visible owner-authentication dialog and hand back what they found.
 */
#include "../platform/PamTestSetup.h"
#include "AppDriver.h"
#include "appointments/DayViewController.h"
#include "calendar/DateCollectionViewCell.h"
#include "calendar/MonthViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/auth/OwnerAuthenticationDialog.h"
#include "platform/ui/lists/TableView.h"
#include "views/AppServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// The one account the tests register with addAccount before launch and then sign in with; the
// owner-unlock tests type PamTestPassword instead, which is unrelated to this password.
const QString Doctor = QStringLiteral("dr.meera");
const QString Password = QStringLiteral("Tulsi-garden-17");

// Polls until the screen presents an AlertController that has finished appearing. On timeout it
// returns whatever the last poll saw: null if nothing was presented, or an alert that exists but
// has not yet appeared, so callers assert on the result.
AlertController *waitForAlert(ViewController *screen) {
    AlertController *alert = nullptr;
    waitUntil([&] {
        alert = qobject_cast<AlertController *>(screen->presentedViewController());
        return alert && alert->isAppeared();
    });
    return alert;
}

// Unlike the alert helper, this one searches the whole window's widgets rather than a presenter.
// On timeout it returns the last match, which may be null or a dialog that has not yet appeared.
OwnerAuthenticationDialog *waitForOwnerDialog(QWidget *window) {
    OwnerAuthenticationDialog *dialog = nullptr;
    waitUntil([&] {
        dialog = findVisible<OwnerAuthenticationDialog>(window);
        return dialog && dialog->isAppeared();
    });
    return dialog;
}
} // namespace

// Layout checks on a freshly launched login screen with no accounts registered: the window size,
// the hidden navigation bar, row heights and the icon in the login field.
TEST(Login, RowsCentreTheContentAndFieldsCarryTheirIcons) {
    AppDriver driver;
    LoginTableViewController *login = driver.launch();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(driver.app->window()->size(), QSize(1024, 768));
    EXPECT_TRUE(driver.navigation()->isNavigationBarHidden());
    TableView *table = login->tableView();
    // The table is resized to a known height so that rectForRow has laid out geometry to report.
    // Row 5 is expected to start at 116 + 4 × 92 = 484, which holds when row 0 is 116 tall and
    // rows 1 to 4 are 92 each.
    table->resize(1024, 600);
    EXPECT_DOUBLE_EQ(login->heightForRow({0, 0}), 116);
    EXPECT_DOUBLE_EQ(login->heightForRow({0, 5}), 116);
    EXPECT_DOUBLE_EQ(login->heightForRow({0, 3}), 92);
    EXPECT_EQ(table->rectForRow({0, 0}).height(), 116);
    EXPECT_EQ(table->rectForRow({0, 5}).top(), 116 + 4 * 92);
    EXPECT_TRUE(table->isAncestorOf(login->loginField()));
    EXPECT_TRUE(table->isAncestorOf(login->passwordField()));
    EXPECT_EQ(login->passwordField()->echoMode(), QLineEdit::Password);
    // Asserted before the size check so that a missing icon view fails cleanly instead of being
    // dereferenced.
    ASSERT_NE(login->loginField()->leftView(), nullptr);
    EXPECT_EQ(login->loginField()->leftView()->size(), QSize(28, 28));
    EXPECT_NE(table->backgroundView(), nullptr);
}

// Every case runs against the same login screen instance. Each refusal must leave the screen
// reusable, with the alert dismissed and the button enabled, before the next case starts.
TEST(Login, WrongOrEmptyCredentialsShowAnAlertAndStay) {
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    LoginTableViewController *login = driver.launch();
    struct Case {
        QString name, password, title;
    };
    // Two kinds of refusal, each with its own title: a known name with a wrong password and an
    // unknown name with the right password share one title, while an empty name and password, or a
    // name with no password, share the other.
    const Case cases[] = {
        {Doctor, QStringLiteral("wrong"), QStringLiteral("Wrong user name or password")},
        {QStringLiteral("dr.nobody"), Password, QStringLiteral("Wrong user name or password")},
        {QString(), QString(), QStringLiteral("Enter your user name and password")},
        {Doctor, QString(), QStringLiteral("Enter your user name and password")},
    };
    // The password field is expected to be cleared after every refusal, including the cases that
    // never reached a credential check.
    for (const Case &c : cases) {
        driver.logIn(c.name, c.password);
        AlertController *alert = waitForAlert(login);
        ASSERT_NE(alert, nullptr) << c.name.toStdString();
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_TRUE(login->passwordField()->text().isEmpty()) << "the password is not kept";
        // The alert's first button closes it. buttons().value(0) yields a null pointer rather than
        // asserting if the alert has no buttons.
        tap(alert->buttons().value(0));
        // The alert must be gone before the next attempt; otherwise the next logIn would run while
        // the alert is still presented.
        ASSERT_TRUE(waitUntil([&] { return !login->presentedViewController(); }));
        // A refusal never pushes anything: only the login screen is on the navigation stack.
        EXPECT_EQ(driver.navigation()->viewControllers().size(), 1);
        EXPECT_TRUE(login->logInButton()->isEnabled());
    }
    // After four failures the remembered-doctor preference is still empty, so only a successful
    // sign-in writes it.
    EXPECT_TRUE(
        driver.app->services().preferences.stringValue(RememberedDoctorPreference).isEmpty());
}

TEST(Login, TheRightPasswordOpensHomeAndRemembersOnlyTheName) {
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    LoginTableViewController *login = driver.launch();
    // The name is typed with two leading spaces. Because signedInDoctor is later expected to equal
    // Doctor exactly, the application must trim the name before checking or storing it.
    driver.logIn(QStringLiteral("  ") + Doctor, Password);
    // Checked right after the press, before home appears, while the credential check is still
    // running.
    EXPECT_FALSE(login->logInButton()->isEnabled()) << "no second press while checking";
    HomeTabBarController *home = driver.waitForHome();
    ASSERT_NE(home, nullptr);
    // The navigation stack now holds login then home; login stays underneath, which is why its
    // password field can be inspected afterwards.
    EXPECT_EQ(driver.navigation()->viewControllers().size(), 2);
    EXPECT_FALSE(driver.navigation()->isNavigationBarHidden());
    EXPECT_EQ(driver.app->services().signedInDoctor, Doctor);
    EXPECT_EQ(driver.app->services().preferences.stringValue(RememberedDoctorPreference), Doctor);
    EXPECT_TRUE(login->passwordField()->text().isEmpty());
    // The preferences file is read raw from disk to prove that the password's bytes were never
    // written there, only the name.
    QFile preferences(driver.path(QStringLiteral("config/preferences.ini")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    EXPECT_FALSE(preferences.readAll().contains(Password.toUtf8()));
}

// Covers the page chooser popover's geometry and every way of closing it: choosing the page
// already shown, choosing another page, a tag with no matching page, and a tap outside.
TEST(Home, ThePageChooserSwitchesPagesByTag) {
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    driver.launch();
    // A second page, as the issue that builds the day view will register it.
    driver.app->storyboard().registerScene(QStringLiteral("dayView"), [] {
        auto *page = new ViewController;
        page->setObjectName(QStringLiteral("dayPage"));
        return page;
    });
    driver.logIn(Doctor, Password);
    HomeTabBarController *home = driver.waitForHome();
    ASSERT_NE(home, nullptr);
    // Settings is the last page; the other pages depend on which screens exist.
    const int last = int(home->viewControllers().size()) - 1;
    ASSERT_GE(last, 1);
    EXPECT_EQ(home->selectedIndex(), 0);
    EXPECT_EQ(home->pageNameLabel()->text(), QStringLiteral("Day"));
    EXPECT_EQ(home->navigationItem().rightBarButtonItem(), home->rightBarButtonItemView());

    PageChoser *chooser = driver.openPageChoser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->pageChooser, home);
    PopoverPresentationController *popover = chooser->popoverPresentationController();
    EXPECT_EQ(chooser->preferredContentSize(), QSize(180, 180));
    EXPECT_EQ(popover->permittedArrowDirections(), PopoverPresentationController::ArrowNone);
    EXPECT_EQ(popover->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(popover->sourceView(), home->selectedViewController());
    EXPECT_EQ(home->selectedViewController()->width(), 1024);
    // The source rectangle is the chooser's 180-point width at the right edge of the 1024-wide
    // page: 1024 − 180 = 844.
    EXPECT_EQ(popover->sourceRect(), QRectF(844, 0, 180, 300));
    EXPECT_EQ(popover->delegate(), static_cast<PopoverPresentationControllerDelegate *>(home));
    // One chooser button per page, in page order, so button `last` is Settings.
    ASSERT_EQ(chooser->buttons().size(), last + 1);
    EXPECT_EQ(chooser->buttons()[last]->text(), QStringLiteral("Settings"));

    // The page already shown: the chooser closes, nothing changes.
    home->pageNameLabel()->setText(QStringLiteral("untouched"));
    tap(chooser->buttons()[0]);
    ASSERT_TRUE(waitUntil([&] { return !home->presentedViewController(); }));
    EXPECT_EQ(home->selectedIndex(), 0);
    EXPECT_EQ(home->pageNameLabel()->text(), QStringLiteral("untouched"));

    // The last page's tag selects it and names it.
    chooser = driver.openPageChoser();
    ASSERT_NE(chooser, nullptr);
    tap(chooser->buttons()[last]);
    ASSERT_TRUE(waitUntil([&] { return !home->presentedViewController(); }));
    EXPECT_EQ(home->selectedIndex(), last);
    EXPECT_EQ(home->pageNameLabel()->text(), QStringLiteral("Settings"));
    EXPECT_TRUE(
        qobject_cast<SettingsTableViewController *>(home->selectedViewController())->isAppeared());

    // A tag outside the pages is ignored.
    QPushButton stray(QStringLiteral("Nowhere"));
    setViewTag(&stray, 9);
    home->navigateTabs(&stray);
    EXPECT_EQ(home->selectedIndex(), last);
    EXPECT_EQ(home->pageNameLabel()->text(), QStringLiteral("Settings"));

    // A tap outside closes the chooser without a change.
    chooser = driver.openPageChoser();
    ASSERT_NE(chooser, nullptr);
    QWidget *window = driver.app->window();
    // The point (100, 600) is in window coordinates and lies outside the 180-wide chooser. tap
    // takes coordinates local to the widget, hence the mapFrom.
    QWidget *outside = window->childAt(100, 600);
    tap(outside, outside->mapFrom(window, QPoint(100, 600)));
    ASSERT_TRUE(waitUntil([&] { return !home->presentedViewController(); }));
    EXPECT_EQ(home->selectedIndex(), last);
}

// The day page opens on today. A month cell's date is shown on the day page, with the today button
// visible, and that button brings the day page back to today and hides itself.
TEST(Home, ADayOfTheMonthOpensTheDayPageOnItAndTodayReturns) {
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    driver.launch();
    driver.logIn(Doctor, Password);
    HomeTabBarController *home = driver.waitForHome();
    ASSERT_NE(home, nullptr);
    auto *day = qobject_cast<DayViewController *>(home->selectedViewController());
    ASSERT_NE(day, nullptr);
    const QDate today = QDateTime::currentDateTime().date();
    EXPECT_EQ(day->shownDay(), today);
    auto *month = driver.showPage<MonthViewController>();
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(home->pageNameLabel()->text(), QStringLiteral("Month"));

    // A day of the grid that is not today.
    CollectionView *grid = month->calendarCV();
    grid->layoutIfNeeded();
    auto *cell = static_cast<DateCollectionViewCell *>(grid->cellForItem({0, 0}));
    ASSERT_NE(cell, nullptr);
    // If the first cell happens to be today, the second cell is used instead, so that the chosen
    // day differs from today and the today button has a reason to show.
    if (cell->dateForCell->toLocalTime().date() == today) {
        cell = static_cast<DateCollectionViewCell *>(grid->cellForItem({0, 1}));
    }
    const QDate chosen = cell->dateForCell->toLocalTime().date();
    // The tap goes to the grid's viewport at the cell's centre, since the cell's geometry is in
    // viewport coordinates.
    tap(grid->viewport(), cell->geometry().center());
    ASSERT_TRUE(waitUntil([&] { return home->selectedViewController() == day; }));
    EXPECT_EQ(home->pageNameLabel()->text(), QStringLiteral("Day"));
    EXPECT_TRUE(day->isAppeared());
    EXPECT_EQ(day->shownDay(), chosen);
    EXPECT_TRUE(day->todayButton->isVisible());

    tap(day->todayButton);
    EXPECT_EQ(day->shownDay(), today);
    EXPECT_FALSE(day->todayButton->isVisible());
}

// Only the finger-drawing switch is tapped, so exactly one of the two preferences changes. A full
// quit and relaunch then shows that it was persisted.
TEST(Settings, SwitchesStoreThePreferencesAndLogOutReturnsToLogin) {
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    driver.launch();
    driver.logIn(Doctor, Password);
    HomeTabBarController *home = driver.waitForHome();
    ASSERT_NE(home, nullptr);
    auto *settings = driver.showPage<SettingsTableViewController>();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->biometricSwitch()->isOn()) << "a fresh installation has both off";
    EXPECT_FALSE(settings->fingerDrawingSwitvh()->isOn());
    EXPECT_NE(settings->tableView()->tableFooterView(), nullptr);

    tap(settings->fingerDrawingSwitvh());
    EXPECT_TRUE(driver.app->services().preferences.boolValue(FingerDrawingPreference));
    EXPECT_FALSE(driver.app->services().preferences.boolValue(BiometricPreference));

    // Rows 0 to 5 do nothing.
    for (int row = 0; row < 6; ++row) {
        settings->tableView()->selectRow({0, row});
    }
    EXPECT_EQ(driver.navigation()->topViewController(), home);

    // The console capture starts before the log-out tap so that the message logged during log-out
    // is caught.
    ConsoleCapture console;
    tap(settings->tableView()->cellForRow({0, 6}));
    ASSERT_TRUE(driver.waitForLoginShown());
    EXPECT_TRUE(console.waitFor(QStringLiteral("Biometric authentication turned off")));
    EXPECT_TRUE(driver.app->services().signedInDoctor.isEmpty());
    EXPECT_TRUE(driver.navigation()->isNavigationBarHidden());

    // The preference survives a restart of the application.
    driver.quit();
    driver.launch();
    driver.logIn(Doctor, Password);
    home = driver.waitForHome();
    ASSERT_NE(home, nullptr);
    settings = driver.showPage<SettingsTableViewController>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->fingerDrawingSwitvh()->isOn());
    EXPECT_FALSE(settings->biometricSwitch()->isOn());
}

TEST(Settings, OwnerUnlockWhereItIsNotSetUpSaysWhyAndStaysOff) {
    // The driver is given the name of a service that does not exist. The alert below is expected
    // to quote that same name.
    AppDriver driver(QStringLiteral("vendara-missing-service"));
    driver.addAccount(Doctor, Password.toUtf8());
    driver.launch();
    driver.logIn(Doctor, Password);
    ASSERT_NE(driver.waitForHome(), nullptr);
    SettingsTableViewController *settings = driver.settingsPage();
    ASSERT_NE(settings, nullptr);

    // Tapping the switch must be refused at once: an alert naming the service appears, the switch
    // stays off and nothing is stored.
    tap(settings->biometricSwitch());
    AlertController *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = qobject_cast<AlertController *>(settings->presentedViewController());
        return alert && alert->isAppeared();
    })) << "turning it on must say at once why it cannot be used";
    EXPECT_TRUE(alert->message().contains(QStringLiteral("\"vendara-missing-service\"")))
        << alert->message().toStdString();
    EXPECT_FALSE(settings->biometricSwitch()->isOn());
    EXPECT_FALSE(driver.app->services().preferences.boolValue(BiometricPreference));

    tap(alert->buttons().value(0));
    ASSERT_TRUE(waitUntil([&] { return !settings->presentedViewController(); }));
    // Checked again after the alert closes, so that dismissing it does not flip the switch on
    // either.
    EXPECT_FALSE(settings->biometricSwitch()->isOn());
    // Logging out asks for nothing: the password fields are the way in.
    ConsoleCapture console;
    settings->popToLogin();
    ASSERT_TRUE(driver.waitForLoginShown());
    EXPECT_TRUE(console.waitFor(QStringLiteral("Biometric authentication turned off")));
    // With the preference off, log-out shows no owner dialog; the password fields remain the only
    // way in.
    EXPECT_EQ(findVisible<OwnerAuthenticationDialog>(driver.app->window()), nullptr);
}

class OwnerUnlock : public ::testing::Test {
protected:
    // Tests in this fixture are skipped unless pam_wrapper is active. writePamPassdb sets up the
    // test password database that the dialog's answer is checked against.
    void SetUp() override {
        if (!pamWrapperActive()) {
            GTEST_SKIP() << "needs pam_wrapper (run through ctest)";
        }
        writePamPassdb();
    }

    // Signs in with the password, turns "biometric" on in settings and logs out.
    void signInOnceAndEnable(AppDriver &driver) {
        driver.addAccount(Doctor, Password.toUtf8());
        driver.launch();
        driver.logIn(Doctor, Password);
        HomeTabBarController *home = driver.waitForHome();
        ASSERT_NE(home, nullptr);
        auto *settings = driver.showPage<SettingsTableViewController>();
        ASSERT_NE(settings, nullptr);
        // A single tap must turn the preference on. The tests below rely on this, because unlock
        // is only offered on log-out when the preference is on.
        tap(settings->biometricSwitch());
        ASSERT_TRUE(driver.app->services().preferences.boolValue(BiometricPreference));
    }
};

TEST_F(OwnerUnlock, TheRightPasswordLeadsHomeAfterLogOut) {
    AppDriver driver;
    signInOnceAndEnable(driver);
    // The capture starts before popToLogin so that the enabled message logged during log-out is
    // not missed.
    ConsoleCapture console;
    driver.showPage<SettingsTableViewController>()->popToLogin();
    ASSERT_TRUE(console.waitFor(QStringLiteral("Biometric authentication enabled")));
    OwnerAuthenticationDialog *dialog = waitForOwnerDialog(driver.app->window());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_NE(dialog->findChild<QLabel *>(), nullptr);
    // Any label in the dialog may carry the reason text, so every QLabel child is checked.
    bool reasonShown = false;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        reasonShown |= label->text() == QStringLiteral("Log in to your account");
    }
    EXPECT_TRUE(reasonShown);
    // The PAM test password, not the doctor's, is what unlocks; a correct answer signs the
    // remembered doctor back in.
    QTest::keyClicks(dialog->answerField(), QString::fromUtf8(PamTestPassword));
    tap(dialog->confirmButton());
    ASSERT_NE(driver.waitForHome(), nullptr);
    EXPECT_EQ(driver.app->services().signedInDoctor, Doctor);
}

TEST_F(OwnerUnlock, WrongPasswordOrCancelWritesTheFailureAndStays) {
    // Each branch gets a fresh driver, signs in and enables the preference again, so the cancel
    // case does not inherit state from the wrong-answer case.
    for (const bool cancel : {false, true}) {
        AppDriver driver;
        signInOnceAndEnable(driver);
        ConsoleCapture console;
        driver.showPage<SettingsTableViewController>()->popToLogin();
        OwnerAuthenticationDialog *dialog = waitForOwnerDialog(driver.app->window());
        ASSERT_NE(dialog, nullptr);
        if (cancel) {
            tap(dialog->cancelButton());
        } else {
            QTest::keyClicks(dialog->answerField(), QStringLiteral("guess"));
            tap(dialog->confirmButton());
        }
        const QString failure = cancel ? QStringLiteral("Authentication was canceled by the user")
                                       : QStringLiteral("Authentication failure");
        ASSERT_TRUE(console.waitFor(failure)) << console.all().join('\n').toStdString();
        // A short pause after the failure is logged, so that any late navigation would have
        // happened before login is checked to still be on top.
        settle(100);
        EXPECT_EQ(driver.navigation()->topViewController(), driver.login());
        // The fields can still be used.
        driver.logIn(Doctor, Password);
        EXPECT_NE(driver.waitForHome(), nullptr);
    }
}

TEST_F(OwnerUnlock, NoPromptWithoutARememberedDoctorOrAnInstalledService) {
    {
        AppDriver driver;
        driver.addAccount(Doctor, Password.toUtf8());
        // The preference is written to the preferences file before the first launch. With the
        // preference on but no doctor ever signed in with a password, launch logs why unlock is
        // not offered and shows no dialog.
        Preferences(driver.path(QStringLiteral("config/preferences.ini")))
            .setBool(BiometricPreference, true);
        ConsoleCapture console;
        driver.launch();
        EXPECT_TRUE(console.waitFor(QStringLiteral("Biometric authentication enabled")));
        EXPECT_TRUE(
            console.waitFor(QStringLiteral("Device-owner unlock is not offered: no doctor has "
                                           "signed in with a password on this device yet")));
        settle(100);
        EXPECT_EQ(findVisible<OwnerAuthenticationDialog>(driver.app->window()), nullptr);
    }
    {
        AppDriver driver(QStringLiteral("vendara-missing-service"));
        driver.addAccount(Doctor, Password.toUtf8());
        driver.launch();
        driver.logIn(Doctor, Password);
        ASSERT_NE(driver.waitForHome(), nullptr);
        // Turned on while the service was still installed.
        driver.app->services().preferences.setBool(BiometricPreference, true);
        ConsoleCapture console;
        driver.showPage<SettingsTableViewController>()->popToLogin();
        // Every captured line is scanned for the not-installed message. No dialog must appear, and
        // login must end up on top.
        ASSERT_TRUE(waitUntil([&] {
            for (const QString &line : console.all()) {
                if (line.contains(QStringLiteral("\"vendara-missing-service\" is not installed"))) {
                    return true;
                }
            }
            return false;
        }));
        EXPECT_EQ(findVisible<OwnerAuthenticationDialog>(driver.app->window()), nullptr);
        EXPECT_EQ(driver.navigation()->topViewController(), driver.login());
    }
}

TEST(AppDelegate, LocalStoreFailuresStopWithTheFixedMessage) {
    AppDriver driver;
    driver.launch();
    // The store's file is a folder: it can be neither opened nor saved.
    QDir().mkpath(driver.path(QStringLiteral("data/vendaradoctoripad.sqlite")));
    QString fatal;
    // The fatal handler is replaced so that the message is captured instead of the process
    // stopping. It is cleared again right after willTerminate, so later tests get the default
    // behaviour.
    AppDelegate::setFatalHandler([&](const QString &message) { fatal = message; });
    driver.app->willTerminate();
    AppDelegate::setFatalHandler({});
    EXPECT_TRUE(
        fatal.startsWith(QStringLiteral("Unresolved error unable to open database file, {")))
        << fatal.toStdString();

    // A second, untouched driver checks the ordinary path: willTerminate leaves the store file in
    // place.
    AppDriver healthy;
    healthy.launch();
    healthy.app->willTerminate();
    EXPECT_TRUE(QFile::exists(healthy.path(QStringLiteral("data/vendaradoctoripad.sqlite"))));
}
