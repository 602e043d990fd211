/*
 * Each call opens its own QSettings on the INI file, reads or writes one key and lets it go. Reads
 * therefore see what an earlier call saved on the same path, but a value is only written out once
 * the QSettings is destroyed.
 */
#include "platform/base/Preferences.h"

#include <QSettings>
#include <QStandardPaths>

namespace vendara {

namespace {
// For example, the result is "<GenericConfigLocation>/vendara/preferences.ini".
QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vendara/preferences.ini");
}
} // namespace

Preferences::Preferences()
    : m_filePath(defaultPath()) {}

Preferences::Preferences(const QString &filePath)
    : m_filePath(filePath) {}

bool Preferences::boolValue(const QString &key) const {
    QSettings settings(m_filePath, QSettings::IniFormat);
    // An absent key falls back to false.
    return settings.value(key, false).toBool();
}

void Preferences::setBool(const QString &key, bool value) {
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
}

QString Preferences::stringValue(const QString &key) const {
    QSettings settings(m_filePath, QSettings::IniFormat);
    return settings.value(key).toString();
}

void Preferences::setString(const QString &key, const QString &value) {
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
}

void Preferences::remove(const QString &key) {
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.remove(key);
}

} // namespace vendara
