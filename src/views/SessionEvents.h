#pragma once

#include <QObject>
#include <QString>

namespace vendara {

// What happens to the signed-in session, for whoever keeps a record of it (an audit trail)
// and for the parts of the application that follow its settings.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    enum class LogOffReason {
        LogOut, // the doctor chose Log Out
        Idle,   // no input for the automatic log-off period
    };
    Q_ENUM(LogOffReason)
    enum class SignInMethod {
        Password,
        DeviceOwner, // device-owner unlock
    };
    Q_ENUM(SignInMethod)

    using QObject::QObject;

Q_SIGNALS:
    // `doctor` signed in, at the login screen or where the app had logged them off.
    void signedIn(const QString &doctor, vendara::SessionEvents::SignInMethod method);
    // `doctor` is no longer signed in. Sent after the session ended, before the login screen
    // shows.
    void loggedOff(const QString &doctor, vendara::SessionEvents::LogOffReason reason);
    // The automatic log-off period was changed in the settings screen.
    void autoLogOffChanged();
};

} // namespace vendara
