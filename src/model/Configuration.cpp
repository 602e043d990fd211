#include "Configuration.h"

#include <QDir>
#include <QStandardPaths>

namespace vendara {

namespace {

const QString EnvironmentPrefix = QStringLiteral("VENDARA_");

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
    : Settings(defaultConfigPath(), EnvironmentPrefix) {}

Configuration::Configuration(const QString &filePath)
    : Settings(filePath, EnvironmentPrefix) {}

QString Configuration::dataDir() const {
    QString dir = qEnvironmentVariable("VENDARA_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/vendara");
    }
    QDir().mkpath(dir);
    return dir;
}

QString Configuration::storeUrl() const {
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

void Configuration::useAsApplicationSettings() {
    Settings::setApplicationSource([] { return Configuration(); });
}

} // namespace vendara
