#pragma once

#include <QString>

#include <functional>

namespace vendara {

// Named text settings: an INI file, every key overridable by an environment variable made of
// a prefix and the key in upper case ("printers" -> <prefix>PRINTERS).
class Settings {
public:
    Settings() = default;
    Settings(const QString &filePath, const QString &environmentPrefix);

    QString filePath() const { return m_filePath; }
    QString environmentPrefix() const { return m_prefix; }

    // Environment first, then the file, then `fallback`.
    QString value(const QString &key, const QString &fallback = {}) const;
    // Whether the environment sets `key`, so that writing the file would change nothing.
    bool isSetByEnvironment(const QString &key) const;
    // Writes the file (not the environment). Returns false when it cannot be written.
    bool setValue(const QString &key, const QString &value);

    // A secret such as "store_password": the environment variable, else the file named by
    // <key>_file, which must not be readable by others.
    // Returns an empty string when none is set; `error` says why a file was refused.
    QString secret(const QString &key, QString *error = nullptr) const;

    // The program's own settings, read afresh on each call (the environment may change), for
    // the platform's services such as the print dialog. Without a source: no file, no prefix.
    static Settings application();
    static void setApplicationSource(std::function<Settings()> source);

private:
    QString environmentName(const QString &key) const;

    QString m_filePath;
    QString m_prefix;
};

} // namespace vendara
