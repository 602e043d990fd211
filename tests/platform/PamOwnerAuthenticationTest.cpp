/*
 * Runs PamOwnerAuthentication against a PAM service through pam_wrapper, and skips when the
 * wrapper is not active. evaluate() starts an evaluation whose reply fills a Result, and
 * waitForDialog() finds the password dialog shown in the window. Each test types into the dialog
 * or taps it, then waits for the reply and for the dialog to close. The cases cover success, a
 * wrong password, cancel, and services that cannot be evaluated.
 */
#include "PamTestSetup.h"
#include "ScreenTestSupport.h"
#include "platform/ui/Window.h"
#include "platform/ui/auth/OwnerAuthenticationDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace vendara;
using namespace vendara::test;

namespace {
// The reply may arrive on another thread, so the flags the main thread polls are atomic. arrived
// is stored last, so once it reads true the other fields have already been written.
struct Result {
    std::atomic<bool> arrived{false};
    std::atomic<bool> onMainThread{false};
    bool success = false;
    std::optional<OwnerAuthentication::Error> error;
};

class PamAuthentication : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes before any setup, so nothing is written or shown when the wrapper is
        // absent.
        if (!pamWrapperActive()) {
            GTEST_SKIP() << "needs pam_wrapper (run through ctest)";
        }
        writePamPassdb();
        window.resize(1024, 768);
        window.setRootViewController(root);
        window.show();
        // The dialog is looked up inside this window, so the root has to be on screen first.
        waitUntil([this] { return root->isAppeared(); });
    }

    void evaluate(PamOwnerAuthentication &context, Result &result) {
        context.evaluatePolicy(
            OwnerAuthentication::Policy::DeviceOwnerAuthentication,
            QStringLiteral("Log in to your account"),
            [&result](bool success, std::optional<OwnerAuthentication::Error> error) {
                result.success = success;
                result.error = error;
                // Recorded so the test can check which thread the reply came on.
                result.onMainThread =
                    QThread::currentThread() == QCoreApplication::instance()->thread();
                result.arrived = true;
            });
    }

    OwnerAuthenticationDialog *waitForDialog() {
        OwnerAuthenticationDialog *dialog = nullptr;
        // Polls until a visible dialog in the window has finished appearing; on timeout it returns
        // the last lookup, which may be null.
        waitUntil([&] {
            dialog = findVisible<OwnerAuthenticationDialog>(&window);
            return dialog && dialog->isAppeared();
        });
        return dialog;
    }

    Window window;
    ViewController *root = new ViewController;
};
} // namespace

TEST_F(PamAuthentication, TheDialogAsksAndTheRightPasswordSucceeds) {
    PamOwnerAuthentication context(PamTestService, OwnerAuthenticationDialog::prompter());
    context.setLocalizedCancelTitle(QStringLiteral("Cancel"));
    std::optional<OwnerAuthentication::Error> error;
    ASSERT_TRUE(
        context.canEvaluatePolicy(OwnerAuthentication::Policy::DeviceOwnerAuthentication, &error));
    Result result;
    evaluate(context, result);
    OwnerAuthenticationDialog *dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->answerField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(buttonWithText(dialog, QStringLiteral("OK")));
    QTest::keyClicks(dialog->answerField(), QString::fromUtf8(PamTestPassword));
    tap(dialog->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return result.arrived.load(); }));
    EXPECT_TRUE(result.success);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_FALSE(result.onMainThread) << "the reply comes on a worker thread";
    // The dialog must close after the reply rather than stay over the root.
    ASSERT_TRUE(waitUntil([&] { return !findVisible<OwnerAuthenticationDialog>(&window); }));
}

TEST_F(PamAuthentication, WrongPasswordAndCancelFail) {
    struct Case {
        const char *name;
        bool cancel;
        OwnerAuthentication::Error::Code code;
        QString description;
    };
    const Case cases[] = {
        {"wrong password", false, OwnerAuthentication::Error::Code::AuthenticationFailed,
         QStringLiteral("Authentication failure")},
        {"cancel", true, OwnerAuthentication::Error::Code::UserCancel,
         QStringLiteral("Authentication was canceled by the user")},
    };
    for (const Case &c : cases) {
        PamOwnerAuthentication context(PamTestService, OwnerAuthenticationDialog::prompter());
        Result result;
        evaluate(context, result);
        OwnerAuthenticationDialog *dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr) << c.name;
        if (c.cancel) {
            tap(dialog->cancelButton());
        } else {
            QTest::keyClicks(dialog->answerField(), QStringLiteral("not-the-password"));
            // Return submits the answer, like the confirm button.
            QTest::keyClick(dialog->answerField(), Qt::Key_Return);
        }
        ASSERT_TRUE(waitUntil([&] { return result.arrived.load(); })) << c.name;
        EXPECT_FALSE(result.success) << c.name;
        ASSERT_TRUE(result.error.has_value()) << c.name;
        EXPECT_EQ(result.error->code, c.code) << c.name;
        EXPECT_EQ(result.error->localizedDescription, c.description) << c.name;
        // Each case waits for its dialog to close, so the next case finds a fresh one.
        ASSERT_TRUE(waitUntil([&] { return !findVisible<OwnerAuthenticationDialog>(&window); }));
    }
}

TEST_F(PamAuthentication, AServiceThatIsNotInstalledCannotEvaluate) {
    PamOwnerAuthentication context(QStringLiteral("vendara-not-installed"),
                                   OwnerAuthenticationDialog::prompter());
    std::optional<OwnerAuthentication::Error> error;
    EXPECT_FALSE(
        context.canEvaluatePolicy(OwnerAuthentication::Policy::DeviceOwnerAuthentication, &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, OwnerAuthentication::Error::Code::NotAvailable);
    EXPECT_TRUE(error->localizedDescription.contains(
        QStringLiteral("\"vendara-not-installed\" is not installed")))
        << error->localizedDescription.toStdString();
    // A name that would leave the service folder is never looked up.
    PamOwnerAuthentication escaping(QStringLiteral("../vendara-test"),
                                    OwnerAuthenticationDialog::prompter());
    EXPECT_FALSE(
        escaping.canEvaluatePolicy(OwnerAuthentication::Policy::DeviceOwnerAuthentication, &error));
}
