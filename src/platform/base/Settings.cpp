/*
 * Looks up each setting in layers: the environment variable named by the prefix and the
 * upper-cased key, then the INI file, then the fallback. An empty value counts as unset at every
 * layer. secret reads a value from the environment, or from a file named by the "<key>_file"
 * setting that only its owner may access. application() builds Settings from a process-wide source
 * set by setApplicationSource.
 */
#include "platform/base/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendara {

namespace {
std::function<Settings()> &applicationSource() {
    static std::function<Settings()> source;
    return source;
}
} // namespace

Settings::Settings(const QString &filePath, const QString &environmentPrefix)
    : m_filePath(filePath)
    , m_prefix(environmentPrefix) {}

QString Settings::environmentName(const QString &key) const {
    // With the prefix "APP_", the key "db_host" becomes "APP_DB_HOST"; an empty prefix disables
    // environment lookups.
    return m_prefix.isEmpty() ? QString() : m_prefix + key.toUpper();
}

QString Settings::value(const QString &key, const QString &fallback) const {
    const QString name = environmentName(key);
    if (!name.isEmpty()) {
        const QByteArray env = qgetenv(name.toUtf8().constData());
        if (!env.isEmpty()) {
            return QString::fromUtf8(env);
        }
    }
    // A missing file is not opened through QSettings at all.
    if (!m_filePath.isEmpty() && QFileInfo::exists(m_filePath)) {
        QSettings settings(m_filePath, QSettings::IniFormat);
        const QVariant stored = settings.value(key);
        // A stored empty string falls through to the fallback.
        if (stored.isValid() && !stored.toString().isEmpty()) {
            return stored.toString();
        }
    }
    return fallback;
}

bool Settings::isSetByEnvironment(const QString &key) const {
    const QString name = environmentName(key);
    return !name.isEmpty() && !qgetenv(name.toUtf8().constData()).isEmpty();
}

bool Settings::setValue(const QString &key, const QString &value) {
    if (m_filePath.isEmpty()) {
        return false;
    }
    // Creates the file's folder; sync writes at once, so status reports a failed write. An empty
    // path returns false.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Settings::secret(const QString &key, QString *error) const {
    const QString name = environmentName(key);
    if (!name.isEmpty()) {
        const QByteArray env = qgetenv(name.toUtf8().constData());
        if (!env.isEmpty()) {
            return QString::fromUtf8(env);
        }
    }
    // The path goes through value(), so "<key>_file" may itself come from the environment or from
    // the file.
    const QString path = value(key + QStringLiteral("_file"));
    if (path.isEmpty()) {
        return {};
    }
    // The mode is checked on the file as opened, so a file swapped in after the check is
    // not read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (error) {
            *error =
                QStringLiteral("cannot read secrets file %1: %2").arg(path, qt_error_string(errno));
        }
        return {};
    }
    struct stat status {};
    // Directories, FIFOs and devices are refused.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        if (error) {
            *error = QStringLiteral("secrets file %1 is not a regular file").arg(path);
        }
        return {};
    }
    // Any group or other bit refuses the file; a mode of 0640 is reported as "0640".
    if (status.st_mode & (S_IRWXG | S_IRWXO)) {
        ::close(fd);
        if (error) {
            *error =
                QStringLiteral("secrets file %1 has mode %2: it must be readable by its "
                               "owner only (chmod 600 %1)")
                    .arg(path, QString::number(status.st_mode & 0777, 8).rightJustified(4, u'0'));
        }
        return {};
    }
    QFile file;
    // Once this open succeeds, QFile owns the descriptor and closes it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error) {
            *error = QStringLiteral("cannot read secrets file %1").arg(path);
        }
        return {};
    }
    // trimmed() drops a trailing newline, which is common in secret files.
    return QString::fromUtf8(file.readAll()).trimmed();
}

Settings Settings::application() {
    const auto &source = applicationSource();
    // Without an installed source, a default-constructed Settings is returned.
    return source ? source() : Settings();
}

void Settings::setApplicationSource(std::function<Settings()> source) {
    applicationSource() = std::move(source);
}

} // namespace vendara
