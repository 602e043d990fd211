#pragma once

#include "platform/auth/OwnerAuthentication.h"
#include "platform/ui/lists/TableViewController.h"
#include "views/SessionEvents.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace vendara {

struct AppServices;
class loginPageTextField;

// The first screen: user name, password and the log-in button, centred on the clinic's
// background; device-owner unlock when the "biometric" preference is on.
class LoginTableViewController : public TableViewController {
    Q_OBJECT
public:
    explicit LoginTableViewController(AppServices &services, QWidget *parent = nullptr);

    loginPageTextField *loginField() const { return m_loginField; }
    loginPageTextField *passwordField() const { return m_passwordField; }
    QPushButton *logInButton() const { return m_logInButton; }
    OwnerAuthentication *context() const { return m_context.get(); }

    // The screen over a session that was logged off: the doctor's name is filled in, the
    // tagline says why, and a successful sign-in (password or owner unlock, whoever signs in)
    // goes to `signedIn` instead of opening home.
    using SignedIn = std::function<void(const QString &doctor, SessionEvents::SignInMethod method)>;
    void showForLoggedOffSession(const QString &doctor, const QString &reason, SignedIn signedIn);
    bool isOverSession() const { return bool(m_signedIn); }
    QString tagline() const { return m_taglineText; }

    void authenticateWithBiometrics();
    // The log-in button: checks the user name and password against the doctor accounts.
    void logIn(QObject *sender);
    void prepare(const StoryboardSegue &segue, QObject *sender) override;

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void setUpFieldIcons();
    void signIn(const QString &name, SessionEvents::SignInMethod method);
    void didSignIn(const QString &name, SessionEvents::SignInMethod method);
    void showFailure(const QString &title, const QString &message);

    AppServices &m_services;
    loginPageTextField *m_loginField;
    loginPageTextField *m_passwordField;
    QPushButton *m_logInButton;
    std::unique_ptr<OwnerAuthentication> m_context;
    bool m_checking = false;
    SignedIn m_signedIn;
    QString m_taglineText;
    QPointer<QLabel> m_tagline;
};

} // namespace vendara
