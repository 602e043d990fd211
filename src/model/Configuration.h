#pragma once

#include "platform/base/Settings.h"

#include <QString>

namespace vendara {

// One configuration shared by the app and vendara-admin: an INI file in the user's
// config folder, every key overridable by an environment variable VENDARA_<KEY>.
class Configuration : public Settings {
public:
    // VENDARA_CONFIG names the file; otherwise <config folder>/vendara/vendara.conf.
    Configuration();
    explicit Configuration(const QString &filePath);

    // Where this user's data lives (VENDARA_DATA_DIR overrides); created on demand.
    QString dataDir() const;

    QString storeUrl() const; // "sqlite:<path>" or "postgresql://..."
    QString filesUrl() const; // "dir:<path>" or "http(s)://..."
    QString doctorId() const;

    // Minutes without input after which the app returns to the login screen; 0 never.
    static constexpr const char *AutoLogOffKey = "auto_logoff_minutes";
    static constexpr double DefaultAutoLogOffMinutes = 10;
    static constexpr double MaximumAutoLogOffMinutes = 24 * 60;
    // A value that is not a number from 0 to a day reads as the default; `problem` says why.
    double autoLogOffMinutes(QString *problem = nullptr) const;

    // Makes this configuration, read afresh each time, the program's Settings::application().
    static void useAsApplicationSettings();
};

} // namespace vendara
