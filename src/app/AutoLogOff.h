#pragma once

#include "app/LoginTableViewController.h"
#include "platform/base/IdleTimer.h"

#include <QObject>
#include <QPointer>

namespace vendara {

struct AppServices;
class InputActivityFilter;
class Storyboard;
class Window;

// Logs the signed-in doctor off after a period without input ("auto_logoff_minutes" of the
// configuration, 0 never) and shows the login screen over the doctor's screens, which stay
// as they were under it. The same doctor signing in again (password or device-owner unlock)
// finds them unchanged; another doctor gets a fresh home once the previous doctor's screens
// are closed.
class AutoLogOff : public QObject {
    Q_OBJECT
public:
    AutoLogOff(AppServices &services, Storyboard &storyboard, Window *window,
               QObject *parent = nullptr);
    ~AutoLogOff() override;

    // Watches every input event of the application.
    void install();

    // Reads the period from the configuration again (the settings screen changed it).
    void reloadSetting();
    // Milliseconds; 0 when automatic log-off is off.
    qint64 period() const { return m_timer.interval(); }
    IdleTimer &idleTimer() { return m_timer; }

    // Logs the signed-in doctor off now, as the timer does; nothing when nobody is signed in.
    void logOff();

    // The login screen over a logged-off session; nullptr when none shows.
    LoginTableViewController *lockScreen() const { return m_lockScreen; }
    // The doctor whose screens wait under the login screen.
    QString loggedOffDoctor() const { return m_loggedOffDoctor; }

    // "10 minutes", "1 minute", "30 seconds".
    static QString describePeriod(qint64 ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void timedOut();
    void signedInOverSession(const QString &doctor, SessionEvents::SignInMethod method);
    void resume(const QString &doctor);
    void startOver(const QString &doctor);
    void keepLockScreenOnTop();

    AppServices &m_services;
    Storyboard &m_storyboard;
    QPointer<Window> m_window;
    IdleTimer m_timer;
    InputActivityFilter *m_input;
    QPointer<LoginTableViewController> m_lockScreen;
    QString m_loggedOffDoctor;
    QPointer<QWidget> m_focus;
    QString m_reportedProblem;
};

} // namespace vendara
