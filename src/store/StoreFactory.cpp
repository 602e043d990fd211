#include "StoreFactory.h"

#include "PostgresDocumentStore.h"
#include "SqliteDocumentStore.h"
#include "model/Configuration.h"

#include <QDir>
#include <QFileInfo>

namespace vendara {

std::unique_ptr<DocumentStore> openDocumentStore(const Configuration &configuration, QString *error,
                                                 StoreOpenMode mode) {
    return openDocumentStore(configuration.storeUrl(), configuration, error, mode);
}

std::unique_ptr<DocumentStore> openDocumentStore(const QString &url,
                                                 const Configuration &configuration, QString *error,
                                                 StoreOpenMode mode) {
    if (url.startsWith(QLatin1String("sqlite:"))) {
        QString path = url.mid(7);
        if (path.isEmpty()) {
            path = configuration.dataDir() + QStringLiteral("/clinic.sqlite");
        }
        if (mode != StoreOpenMode::Read) {
            QDir().mkpath(QFileInfo(path).absolutePath());
        }
        bool ok = false;
        int busyMs = configuration.value(QStringLiteral("store_busy_timeout_ms")).toInt(&ok);
        if (!ok || busyMs < 0) {
            busyMs = DefaultBusyTimeoutMs;
        }
        return SqliteDocumentStore::open(path, error, mode, busyMs);
    }
    if (url.startsWith(QLatin1String("postgresql://")) ||
        url.startsWith(QLatin1String("postgres://"))) {
        PostgresSettings settings;
        settings.url = url;
        QString secretError;
        settings.password =
            configuration.secret(QStringLiteral("store_password"), &secretError).toUtf8();
        if (!secretError.isEmpty()) {
            if (error) {
                *error = secretError;
            }
            return nullptr;
        }
        return PostgresDocumentStore::open(settings, mode, error);
    }
    if (error) {
        *error = QStringLiteral("unknown store \"%1\": use sqlite:<path> or postgresql://...")
                     .arg(url.section(QLatin1Char(':'), 0, 0));
    }
    return nullptr;
}

} // namespace vendara
