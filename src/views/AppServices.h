#pragma once

#include "model/Configuration.h"
#include "platform/auth/OwnerAuthentication.h"
#include "platform/base/Preferences.h"
#include "views/SessionEvents.h"

#include <functional>
#include <memory>

namespace vendara {

class AccountStore;
class DocumentStore;
class FileStore;

// What the application hands its screens at construction.
struct AppServices {
    Configuration configuration;
    Preferences preferences;
    DocumentStore *documents = nullptr;
    AccountStore *accounts = nullptr;
    FileStore *files = nullptr;
    // A new owner-authentication context (one per evaluation).
    std::function<std::unique_ptr<OwnerAuthentication>()> makeOwnerAuthentication;
    // The doctor signed in now; empty at the login screen.
    QString signedInDoctor;
    // Log-offs and session settings, as they happen.
    std::shared_ptr<SessionEvents> session = std::make_shared<SessionEvents>();
};

// Preference keys.
inline const QString BiometricPreference = QStringLiteral("biometric");
inline const QString FingerDrawingPreference = QStringLiteral("fingerDrawing");
// The user name of the doctor who last signed in with a password here (never the password).
inline const QString RememberedDoctorPreference = QStringLiteral("rememberedDoctor");

} // namespace vendara
