#pragma once

#include <QString>

namespace vendara {

// The device's own settings (QSettings, INI in the user's config folder). Booleans read as
// false when absent; a few remembered texts read as empty.
class Preferences {
public:
    Preferences();
    explicit Preferences(const QString &filePath);

    QString filePath() const { return m_filePath; }

    bool boolValue(const QString &key) const;
    void setBool(const QString &key, bool value);

    QString stringValue(const QString &key) const;
    void setString(const QString &key, const QString &value);
    void remove(const QString &key);

private:
    QString m_filePath;
};

} // namespace vendara
