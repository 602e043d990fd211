/*
 * Resolves configuration values and secrets in a fixed order: an environment variable, then an INI
 * file read through QSettings, then the caller's fallback. Each lookup opens the file again, so a
 * value written by setValue or by another process is seen on the next call. Data locations default
 * to folders under the platform's writable locations and are created when asked for.
 */
#include "Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vendara {

namespace {

// Keys map to variables only by upper-casing: "store_password" becomes VENDARA_STORE_PASSWORD.
QString envName(const QString &key) {
    return QStringLiteral("VENDARA_") + key.toUpper();
}

QString defaultConfigPath() {
    const QString fromEnv = qEnvironmentVariable("VENDARA_CONFIG");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vendara/vendara.conf");
}

} // namespace

Configuration::Configuration()
    : m_filePath(defaultConfigPath()) {}

Configuration::Configuration(const QString &filePath)
    : m_filePath(filePath) {}

QString Configuration::value(const QString &key, const QString &fallback) const {
    // An empty variable counts as unset, so the file's value is still used.
    const QByteArray env = qgetenv(envName(key).toUtf8().constData());
    if (!env.isEmpty()) {
        return QString::fromUtf8(env);
    }
    if (QFileInfo::exists(m_filePath)) {
        QSettings settings(m_filePath, QSettings::IniFormat);
        const QVariant stored = settings.value(key);
        // An empty stored value also falls through to the fallback.
        if (stored.isValid() && !stored.toString().isEmpty()) {
            return stored.toString();
        }
    }
    return fallback;
}

bool Configuration::setValue(const QString &key, const QString &value) {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes at once, so the status reports the result of this write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Configuration::dataDir() const {
    QString dir = qEnvironmentVariable("VENDARA_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/vendara");
    }
    // Created on every call, so callers can write into the returned folder straight away.
    QDir().mkpath(dir);
    return dir;
}

QString Configuration::storeUrl() const {
    // With data folder /d and no "store" key, this gives "sqlite:/d/clinic.sqlite".
    return value(QStringLiteral("store"),
                 QStringLiteral("sqlite:") + dataDir() + QStringLiteral("/clinic.sqlite"));
}

QString Configuration::filesUrl() const {
    return value(QStringLiteral("files"),
                 QStringLiteral("dir:") + dataDir() + QStringLiteral("/files"));
}

QString Configuration::doctorId() const {
    return value(QStringLiteral("doctor_id"));
}

QString Configuration::secret(const QString &key, QString *error) const {
    const QByteArray env = qgetenv(envName(key).toUtf8().constData());
    if (!env.isEmpty()) {
        return QString::fromUtf8(env);
    }
    // The path comes through value(), so an environment variable such as
    // VENDARA_STORE_PASSWORD_FILE can also name it.
    const QString path = value(key + QStringLiteral("_file"));
    if (path.isEmpty()) {
        return {};
    }
    QFileInfo info(path);
    // Any group or other read or write bit refuses the file: mode 600 or 400 passes, but 640 does
    // not.
    if (info.permissions() &
        (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)) {
        if (error) {
            *error =
                QStringLiteral("secrets file %1 must be readable by its owner only (chmod 600)")
                    .arg(path);
        }
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("cannot read secrets file %1").arg(path);
        }
        return {};
    }
    // Trimmed so that a trailing newline in the file is not part of the secret.
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace vendara
