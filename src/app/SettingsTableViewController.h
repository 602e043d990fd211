#pragma once

#include "platform/ui/lists/TableViewController.h"

class QLabel;

namespace vendara {

struct AppServices;
class Stepper;
class Switch;

// The settings page: the two preferences, the automatic log-off period, what this tablet is
// connected to, and log out.
class SettingsTableViewController : public TableViewController {
    Q_OBJECT
public:
    static constexpr int AutoLogOffRow = 2;
    static constexpr int LogOutRow = 6;
    // The periods offered, in minutes; 0 is off.
    static const QList<int> &autoLogOffChoices();

    explicit SettingsTableViewController(AppServices &services, QWidget *parent = nullptr);

    Switch *biometricSwitch() const { return m_biometricSwitch; }
    Switch *fingerDrawingSwitvh() const { return m_fingerDrawingSwitvh; }
    Stepper *autoLogOffStepper() const { return m_autoLogOffStepper; }
    QLabel *autoLogOffLabel() const { return m_autoLogOffLabel; }

    void biometricSwitchAction(Switch *sender);
    void writeWithFingerSwitch(Switch *sender);
    void autoLogOffStepped();
    void popToLogin();

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;
    void didSelectRow(const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void showAutoLogOff();

    AppServices &m_services;
    Switch *m_biometricSwitch;
    Switch *m_fingerDrawingSwitvh;
    Stepper *m_autoLogOffStepper;
    QLabel *m_autoLogOffLabel;
};

} // namespace vendara
