#pragma once

#include "platform/OwnerAuthentication.h"
#include "platform/TableViewController.h"

#include <memory>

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
    void signIn(const QString &name);
    void showFailure(const QString &title, const QString &message);

    AppServices &m_services;
    loginPageTextField *m_loginField;
    loginPageTextField *m_passwordField;
    QPushButton *m_logInButton;
    std::unique_ptr<OwnerAuthentication> m_context;
    bool m_checking = false;
};

} // namespace vendara
