#pragma once

#include <QString>

namespace vendara {

// One configuration shared by the app and vendara-admin: an INI file in the user's
// config folder, every key overridable by an environment variable VENDARA_<KEY>.
class Configuration {
public:
    // VENDARA_CONFIG names the file; otherwise <config folder>/vendara/vendara.conf.
    Configuration();
    explicit Configuration(const QString &filePath);

    QString filePath() const { return m_filePath; }

    // Environment first (VENDARA_ + key in upper case), then the file, then `fallback`.
    QString value(const QString &key, const QString &fallback = {}) const;
    // Writes the file (not the environment). Returns false when it cannot be written.
    bool setValue(const QString &key, const QString &value);

    // Where this user's data lives (VENDARA_DATA_DIR overrides); created on demand.
    QString dataDir() const;

    QString storeUrl() const; // "sqlite:<path>" or "postgresql://..."
    QString filesUrl() const; // "dir:<path>" or "http(s)://..."
    QString doctorId() const;

    // A secret such as "store_password": VENDARA_STORE_PASSWORD, else the file named by
    // <key>_file in the configuration, which must not be readable by others.
    // Returns an empty string when none is set; `error` says why a file was refused.
    QString secret(const QString &key, QString *error = nullptr) const;

private:
    QString m_filePath;
};

} // namespace vendara
