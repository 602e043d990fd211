#pragma once

#include "platform/TableViewController.h"

namespace vendara {

struct AppServices;
class Switch;

// The settings page: the two preferences, what this tablet is connected to, and log out.
class SettingsTableViewController : public TableViewController {
    Q_OBJECT
public:
    static constexpr int LogOutRow = 6;

    explicit SettingsTableViewController(AppServices &services, QWidget *parent = nullptr);

    Switch *biometricSwitch() const { return m_biometricSwitch; }
    Switch *fingerDrawingSwitvh() const { return m_fingerDrawingSwitvh; }

    void biometricSwitchAction(Switch *sender);
    void writeWithFingerSwitch(Switch *sender);
    void popToLogin();

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;
    void didSelectRow(const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    AppServices &m_services;
    Switch *m_biometricSwitch;
    Switch *m_fingerDrawingSwitvh;
};

} // namespace vendara
