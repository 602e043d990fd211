/*
 * Works out where the configuration and data live and reads a few checked values from it. The data
 * folder is created and restricted to the current user on every dataDir call, and dataDir also
 * builds the default store and file addresses. The Settings base receives the "VENDARA_" prefix
 * with each file path, so both constructors read keys the same way.
 */
#include "model/Configuration.h"

#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"

#include <QDir>
#include <QStandardPaths>

namespace vendara {

namespace {

const QString EnvironmentPrefix = QStringLiteral("VENDARA_");

QString defaultConfigPath() {
    // An empty variable counts as unset, so VENDARA_CONFIG set to "" falls back to the default
    // path.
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
    // Patients' records live here: only this user may enter it.
    QString why;
    // restrict runs only after makeFolder succeeded, and `why` holds the reason from whichever
    // step failed; the folder path is returned either way.
    if (!PrivateFiles::makeFolder(dir, &why) || !PrivateFiles::restrict(dir, &why)) {
        // Shared by every call, so a failure is printed once however often dataDir runs (storeUrl
        // and filesUrl each call it), and again only when the reason changes.
        static QString reported;
        if (reported != why) {
            reported = why;
            Console::line(QStringLiteral("Error : ") + why);
        }
    }
    return dir;
}

QString Configuration::storeUrl() const {
    // The default is built before value() is consulted, so dataDir runs and creates the folder
    // even when "store" is set.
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

double Configuration::autoLogOffMinutes(QString *problem) const {
    const QString key = QString::fromLatin1(AutoLogOffKey);
    const QString text = value(key).trimmed();
    if (text.isEmpty()) {
        return DefaultAutoLogOffMinutes;
    }
    bool ok = false;
    const double minutes = text.toDouble(&ok);
    if (!ok || !(minutes >= 0 && minutes <= MaximumAutoLogOffMinutes)) {
        if (problem) {
            *problem = QStringLiteral("%1 \"%2\" is not a number of minutes from 0 to %3; "
                                      "using %4")
                           .arg(key, text.left(60))
                           .arg(MaximumAutoLogOffMinutes)
                           .arg(DefaultAutoLogOffMinutes);
        }
        return DefaultAutoLogOffMinutes;
    }
    return minutes;
}

void Configuration::useAsApplicationSettings() {
    // The lambda builds a new Configuration on each call, so edits to the file are seen by later
    // reads.
    Settings::setApplicationSource([] { return Configuration(); });
}

} // namespace vendara
