// Automatic log-off, driven as a doctor: a consultation left alone returns to the login
// screen; the same doctor signing in again finds the same screen and drawing, another doctor
// starts at home once the previous doctor's screens are closed.
#include "app/AutoLogOff.h"
#include "../platform/PamTestSetup.h"
#include "AppConsultation.h"
#include "admin/AdminTool.h"
#include "app/HomePages.h"
#include "appointments/DayViewController.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "consultation/ExaminationViewController.h"
#include "consultation/SymptomsViewController.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/auth/OwnerAuthenticationDialog.h"
#include "platform/ui/ink/ScribbleCanvas.h"
#include "support/ScopedEnv.h"
#include "views/AppServices.h"

#include <QLabel>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Both accounts are added in launchSignedIn; only the first is signed in at launch, and the second
// only signs in where another doctor takes over.
const QString Meera = QStringLiteral("dr.meera");
const QString MeeraPassword = QStringLiteral("Tulsi-garden-17");
const QString Arjun = QStringLiteral("dr.arjun");
const QString ArjunPassword = QStringLiteral("Neem-courtyard-42");
// Three seconds, set once the driving is done (a loaded machine may take that long between
// two taps).
const char *const ShortPeriod = "0.05";

// One loggedOff signal as the fixture records it, so tests can count log-offs and tell an idle
// log-off from a Log Out.
struct LogOff {
    QString doctor;
    SessionEvents::LogOffReason reason;
};

// Each test gets a fresh AppDriver and an empty log-off record; the parameterised unlock suite
// derives from this fixture too.
class AutoLogOffFlow : public ::testing::Test {
protected:
    // Both doctors' accounts, the demo day; Meera signed in.
    void launchSignedIn() {
        driver.addAccount(Meera, MeeraPassword.toUtf8());
        driver.addAccount(Arjun, ArjunPassword.toUtf8());
        AdminTool admin{driver.configuration()};
        // Seeds the configuration with the demo day before launch. A non-zero exit stops the
        // helper through ASSERT, which is why callers wrap launchSignedIn in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(admin.run({QStringLiteral("demo")}), 0);
        ASSERT_TRUE(driver.launch());
        // Connected after launch, once the session object exists, and before logging in, so every
        // log-off during the test lands in logOffs.
        QObject::connect(driver.app->services().session.get(), &SessionEvents::loggedOff,
                         [this](const QString &doctor, SessionEvents::LogOffReason reason) {
                             logOffs.push_back({doctor, reason});
                         });
        driver.logIn(Meera, MeeraPassword);
        ASSERT_TRUE(driver.waitForHome());
    }

    // The examination step of the patient in consultation, with a line written across its
    // notes.
    ExaminationViewController *examinationWithALine() {
        NavigationController *navigation = driver.navigation();
        SymptomsViewController *symptoms = openConsultation(driver).symptoms;
        // Waits up to ten seconds for symptom rows, then picks a region and a symptom. A helper
        // that returns a pointer cannot use ASSERT, so each missing step adds a non-fatal failure
        // and returns null for the caller to assert on.
        if (!symptoms ||
            !waitUntil([&] { return symptoms->symptomsTableView()->rows() > 0; }, 10000) ||
            !tapRowNamed(symptoms->regionTableView(), QStringLiteral("Lower back")) ||
            !tapRowNamed(symptoms->symptomsTableView(), QStringLiteral("Low back pain"))) {
            ADD_FAILURE() << "no symptoms step";
            return nullptr;
        }
        // Next moves the consultation on; waitForTop returns the examination step only once it is
        // the top of the navigation stack.
        tap(symptoms->nextButton());
        auto *examination = waitForTop<ExaminationViewController>(navigation);
        if (!examination) {
            ADD_FAILURE() << "no examination step";
            return nullptr;
        }
        // The drag gives the notes a non-empty drawing, the value the unlock test later compares
        // after signing back in.
        drag(examination->examinationScribbleSpace(), QPoint(60, 80), 300);
        EXPECT_FALSE(examination->examinationScribbleSpace()->drawing().isEmpty());
        return examination;
    }

    // Whether `screen` covers the whole window above everything else in it.
    bool coversWindow(LoginTableViewController *screen) {
        QWidget *window = driver.app->window();
        PresentationLayer *layer = PresentationLayer::of(screen);
        // Cheap rejections first: the login screen must sit in a presentation layer exactly the
        // window's size and be visible.
        if (!layer || layer->geometry() != window->rect() || !screen->isVisible()) {
            return false;
        }
        // Probes three points, near the top-left corner, the centre and near the bottom-right
        // corner; every one must land on something belonging to the login screen or to a
        // controller it presents.
        for (const QPoint &at : {QPoint(10, 10), window->rect().center(),
                                 QPoint(window->width() - 10, window->height() - 10)}) {
            // The login screen, or what it presents (the owner-unlock dialog).
            QWidget *hit = window->childAt(at);
            const ViewController *owner = nullptr;
            // Climbs from the hit widget to the first view controller. A presentation layer counts
            // as the controller it presents.
            for (QWidget *up = hit; up && !owner; up = up->parentWidget()) {
                owner = qobject_cast<ViewController *>(up);
                // The dimmed backdrop around a presented dialog belongs to that dialog.
                if (auto *backdrop = qobject_cast<PresentationLayer *>(up); backdrop && !owner) {
                    owner = backdrop->presented();
                }
            }
            // Follows the presenting chain upward; it ends at the login screen only if that screen
            // presented the owner, directly or through others, and otherwise ends at null.
            while (owner && owner != screen) {
                owner = owner->presentingViewController();
            }
            if (!hit || !owner) {
                return false;
            }
        }
        return true;
    }

    AppDriver driver;
    std::vector<LogOff> logOffs;
};

// name becomes the instance's test-name suffix; ownerUnlock picks the owner-authentication dialog
// instead of retyping the password.
struct Unlock {
    const char *name;
    bool ownerUnlock;
};

class AutoLogOffUnlock : public AutoLogOffFlow, public ::testing::WithParamInterface<Unlock> {};

TEST_P(AutoLogOffUnlock, IdleShowsTheLoginScreenAndTheSameDoctorComesBackToTheSameDrawing) {
    const Unlock unlock = GetParam();
    // The owner path needs pam_wrapper in the environment and is skipped without it; the password
    // database is written before launch.
    if (unlock.ownerUnlock) {
        if (!pamWrapperActive()) {
            GTEST_SKIP() << "needs pam_wrapper (run through ctest)";
        }
        writePamPassdb();
    }
    ASSERT_NO_FATAL_FAILURE(launchSignedIn());
    if (unlock.ownerUnlock) {
        // As if turned on in settings earlier.
        driver.app->services().preferences.setBool(BiometricPreference, true);
    }
    ExaminationViewController *examination = examinationWithALine();
    ASSERT_TRUE(examination);
    // A QPointer turns null if the log-off destroys the screen, so the later ASSERT_TRUE(shown)
    // proves the examination outlived it.
    QPointer<ExaminationViewController> shown = examination;
    // The drawing and the whole navigation stack are snapshotted to compare after unlocking.
    const Drawing drawing = examination->examinationScribbleSpace()->drawing();
    const QList<ViewController *> stack = driver.navigation()->viewControllers();
    EXPECT_EQ(driver.app->autoLogOff()->period(), 600000) << "ten minutes unless set";
    // ShortPeriod is in minutes: 0.05 × 60000 = 3000 ms, checked on the next line.
    ASSERT_NO_FATAL_FAILURE(setAutoLogOffPeriod(driver, ShortPeriod));
    ASSERT_EQ(driver.app->autoLogOff()->period(), 3000);
    // While a doctor is using the app there is no lock screen.
    EXPECT_EQ(driver.app->autoLogOff()->lockScreen(), nullptr) << "logged off while in use";

    // Left alone: the login screen covers the consultation, which stays as it was under it.
    QPointer<LoginTableViewController> login = waitForAutoLogOff(driver);
    ASSERT_TRUE(login);
    // The owner-unlock dialog may still be coming in over it.
    EXPECT_TRUE(waitUntil([&] { return coversWindow(login); }, 3000));
    // The idle log-off clears the signed-in doctor and is reported once, with the Idle reason.
    EXPECT_TRUE(driver.app->services().signedInDoctor.isEmpty());
    ASSERT_EQ(logOffs.size(), 1u);
    EXPECT_EQ(logOffs[0].doctor, Meera);
    EXPECT_EQ(logOffs[0].reason, SessionEvents::LogOffReason::Idle);
    // The login screen keeps the doctor's name but not the password, and its tagline states the
    // period that ran out.
    EXPECT_EQ(login->loginField()->text(), Meera);
    EXPECT_TRUE(login->passwordField()->text().isEmpty());
    EXPECT_EQ(login->tagline(), QStringLiteral("Logged off after 3 seconds without input"));
    ASSERT_TRUE(shown);
    // The examination still exists but is no longer appeared, and the navigation stack is
    // untouched underneath.
    EXPECT_FALSE(shown->isAppeared());
    EXPECT_EQ(driver.navigation()->viewControllers(), stack);

    if (unlock.ownerUnlock) {
        OwnerAuthenticationDialog *dialog = nullptr;
        // The dialog is presented by the login screen itself; typing the PAM test password and
        // confirming unlocks without the app password.
        ASSERT_TRUE(waitUntil([&] {
            dialog = qobject_cast<OwnerAuthenticationDialog *>(login->presentedViewController());
            return dialog && dialog->isAppeared();
        }));
        QTest::keyClicks(dialog->answerField(), QString::fromUtf8(PamTestPassword));
        tap(dialog->confirmButton());
    } else {
        driver.type(login->passwordField(), MeeraPassword);
        tap(login->logInButton());
    }

    // Done once the lock screen is gone, the same examination instance has appeared again and the
    // login screen is gone or hidden, within ten seconds.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !driver.app->autoLogOff()->lockScreen() && shown && shown->isAppeared() &&
                   (!login || !login->isVisible());
        },
        10000));
    EXPECT_EQ(driver.navigation()->viewControllers(), stack);
    EXPECT_EQ(driver.navigation()->topViewController(), shown.data());
    EXPECT_EQ(shown->examinationScribbleSpace()->drawing(), drawing);
    EXPECT_EQ(driver.app->services().signedInDoctor, Meera);
    // Signing back in adds no log-off.
    EXPECT_EQ(logOffs.size(), 1u);
}

// Two instances, named by the lambda from each Unlock's name: Password and OwnerUnlock.
INSTANTIATE_TEST_SUITE_P(Unlock, AutoLogOffUnlock,
                         ::testing::Values(Unlock{"Password", false}, Unlock{"OwnerUnlock", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AutoLogOffFlow, AnotherDoctorStartsAtHomeAfterThePreviousScreensAreClosed) {
    ASSERT_NO_FATAL_FAILURE(launchSignedIn());
    // Tracked so the test can show that the first doctor's home itself is destroyed.
    QPointer<HomeTabBarController> meerasHome = driver.home();
    QPointer<ExaminationViewController> examination = examinationWithALine();
    ASSERT_TRUE(examination);
    QList<QPointer<ViewController>> meerasScreens;
    // Everything above the stack's first controller belongs to the first doctor's session; at
    // least four screens are expected.
    for (ViewController *screen : driver.navigation()->viewControllers().mid(1)) {
        meerasScreens.append(screen);
    }
    ASSERT_GE(meerasScreens.size(), 4);
    ASSERT_NO_FATAL_FAILURE(setAutoLogOffPeriod(driver, ShortPeriod));

    QPointer<LoginTableViewController> login = waitForAutoLogOff(driver);
    ASSERT_TRUE(login);
    // The moment the new home is made, none of Meera's screens may be left.
    Storyboard &board = driver.app->storyboard();
    // Stays empty unless the replacement home scene below is used, which has_value later checks.
    std::optional<bool> closedFirst;
    // Replaces the home scene with one that records, at the very moment of building, whether every
    // tracked screen is already destroyed, and then builds the home as the application does: one
    // controller per available page.
    board.registerScene(QStringLiteral("homeTabBar"), [&] {
        closedFirst = std::all_of(meerasScreens.begin(), meerasScreens.end(),
                                  [](const QPointer<ViewController> &p) { return p.isNull(); });
        const QList<HomePage> pages = availableHomePages(board);
        QList<ViewController *> controllers;
        for (const HomePage &page : pages) {
            controllers.append(board.instantiateViewController(page.scene));
        }
        return new HomeTabBarController(pages, controllers);
    });
    driver.type(login->loginField(), Arjun);
    driver.type(login->passwordField(), ArjunPassword);
    tap(login->logInButton());

    HomeTabBarController *home = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            home = driver.home();
            return home && home->isAppeared() && !driver.app->autoLogOff()->lockScreen();
        },
        10000));
    ASSERT_TRUE(closedFirst.has_value());
    EXPECT_TRUE(*closedFirst) << "Meera's screens were still there when Arjun's home was made";
    EXPECT_TRUE(meerasHome.isNull());
    // Only the stack's first controller and the new home remain.
    EXPECT_EQ(driver.navigation()->viewControllers().size(), 2);
    // The new doctor starts on the first page, the Day page.
    EXPECT_EQ(home->selectedIndex(), 0);
    EXPECT_EQ(home->pageNameLabel()->text(), QStringLiteral("Day"));
    EXPECT_EQ(driver.app->services().signedInDoctor, Arjun);
    EXPECT_TRUE(!login || !login->isVisible());
    // The remembered doctor becomes the new one, so the login field would be filled with that name
    // next time.
    EXPECT_EQ(driver.app->services().preferences.stringValue(RememberedDoctorPreference), Arjun);
}

TEST_F(AutoLogOffFlow, SettingsChangeThePeriodAtOnceAndOffOrTheLoginScreenLogsNobodyOff) {
    ASSERT_NO_FATAL_FAILURE(launchSignedIn());
    AutoLogOff *autoLogOff = driver.app->autoLogOff();

    SettingsTableViewController *settings = driver.settingsPage();
    ASSERT_TRUE(settings);
    const QString key = QString::fromLatin1(Configuration::AutoLogOffKey);
    // Starts at the ten-minute default; the stepper is enabled because no environment variable
    // fixes the period.
    EXPECT_EQ(settings->autoLogOffLabel()->text(), QStringLiteral("10 minutes"));
    EXPECT_TRUE(settings->autoLogOffStepper()->isEnabled());
    // One tap: which button, the label shown afterwards, the string stored in the configuration
    // and the period in milliseconds.
    struct Step {
        bool up;
        QString label;
        const char *stored;
        qint64 period;
    };
    // From ten minutes: up once to 15, then down through 10, 5, 2 and 1 to Off; the last extra tap
    // at Off stays Off, showing the bottom of the range holds.
    const Step steps[] = {
        {true, QStringLiteral("15 minutes"), "15", 15 * 60000},
        {false, QStringLiteral("10 minutes"), "10", 10 * 60000},
        {false, QStringLiteral("5 minutes"), "5", 5 * 60000},
        {false, QStringLiteral("2 minutes"), "2", 2 * 60000},
        {false, QStringLiteral("1 minute"), "1", 60000},
        {false, QStringLiteral("Off"), "0", 0},
        {false, QStringLiteral("Off"), "0", 0}, // the bottom of the range
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.stored);
        tap(step.up ? settings->autoLogOffStepper()->incrementButton()
                    : settings->autoLogOffStepper()->decrementButton());
        EXPECT_EQ(settings->autoLogOffLabel()->text(), step.label);
        // Each tap writes the configuration and changes the running period at once.
        EXPECT_EQ(driver.configuration().value(key), QString::fromLatin1(step.stored));
        EXPECT_EQ(autoLogOff->period(), step.period);
    }
    // Off: a quiet while later the doctor is still signed in.
    settle(1500);
    EXPECT_EQ(autoLogOff->lockScreen(), nullptr);
    EXPECT_EQ(driver.app->services().signedInDoctor, Meera);

    // Log Out is a log-off too, told as such.
    settings->popToLogin();
    ASSERT_TRUE(driver.waitForLoginShown());
    ASSERT_EQ(logOffs.size(), 1u);
    EXPECT_EQ(logOffs[0].doctor, Meera);
    EXPECT_EQ(logOffs[0].reason, SessionEvents::LogOffReason::LogOut);

    // At the login screen, with a short period again, nobody is there to log off.
    ASSERT_NO_FATAL_FAILURE(setAutoLogOffPeriod(driver, "0.01"));
    EXPECT_EQ(autoLogOff->period(), 600);
    settle(1500);
    EXPECT_EQ(autoLogOff->lockScreen(), nullptr);
    EXPECT_EQ(driver.navigation()->topViewController(), driver.login());
    EXPECT_EQ(logOffs.size(), 1u);
}

TEST(AutoLogOffSetting, DefaultInvalidValuesAndTheEnvironment) {
    // The first checks read the configuration only; the driver is launched later, under the
    // environment variable.
    AppDriver driver;
    const QString key = QString::fromLatin1(Configuration::AutoLogOffKey);
    // The string stored, the minutes read back, and whether a problem message is expected.
    struct Case {
        const char *stored;
        double minutes;
        bool problem;
    };
    // Empty falls back to ten minutes silently, while 0, 5 and 0.5 are taken as given; "soon", -3,
    // 1e9 and nan all fall back to ten minutes and report a problem.
    const Case cases[] = {
        {"", 10, false},    {"0", 0, false},  {"5", 5, false},   {"0.5", 0.5, false},
        {"soon", 10, true}, {"-3", 10, true}, {"1e9", 10, true}, {"nan", 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(driver.configuration().setValue(key, QString::fromLatin1(c.stored)));
        QString problem;
        EXPECT_EQ(driver.configuration().autoLogOffMinutes(&problem), c.minutes);
        EXPECT_EQ(!problem.isEmpty(), c.problem) << problem.toStdString();
    }
    // describePeriod takes milliseconds: 600000 reads as minutes, 60000 in the singular, and 30000
    // as seconds.
    EXPECT_EQ(AutoLogOff::describePeriod(600000), QStringLiteral("10 minutes"));
    EXPECT_EQ(AutoLogOff::describePeriod(60000), QStringLiteral("1 minute"));
    EXPECT_EQ(AutoLogOff::describePeriod(30000), QStringLiteral("30 seconds"));

    // A period the environment sets shows, and cannot be changed in settings.
    const ScopedEnv fixed("VENDARA_AUTO_LOGOFF_MINUTES", "15");
    driver.addAccount(Meera, MeeraPassword.toUtf8());
    ASSERT_TRUE(driver.launch());
    EXPECT_EQ(driver.app->autoLogOff()->period(), 15 * 60000);
    driver.logIn(Meera, MeeraPassword);
    ASSERT_TRUE(driver.waitForHome());
    SettingsTableViewController *settings = driver.settingsPage();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->autoLogOffLabel()->text(), QStringLiteral("15 minutes"));
    EXPECT_FALSE(settings->autoLogOffStepper()->isEnabled());
}

} // namespace
