/*
 * Turns the configuration into an open document store. The address decides between the embedded
 * SQLite file and a PostgreSQL server. For a server, the password and timeouts are gathered first,
 * and, when writes go through the outbox, the local outbox and listener-cache file paths as well.
 * milliseconds() reads optional timeout keys, postgresSettings() builds the server settings, and
 * openDocumentStore() ties them together, reporting every failure as nullptr with the message
 * already written into `error`.
 */
#include "store/StoreFactory.h"

#include "model/Configuration.h"
#include "platform/files/PrivateFiles.h"
#include "store/common/StoreAddress.h"
#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresDocumentStore.h"
#include "store/sqlite/SqliteDocumentStore.h"

#include <QDir>
#include <QFileInfo>

namespace vendara {

namespace {

// A number of milliseconds from the configuration; `fallback` when unset or not one.
int milliseconds(const Configuration &configuration, const char *key, int fallback) {
    bool ok = false;
    const int value = configuration.value(QLatin1String(key)).toInt(&ok);
    // toInt sets ok only for a whole number, and negatives fall back too: "250" gives 250 and "0"
    // gives 0, while "-1", "2.5" or an absent key give `fallback`.
    return ok && value >= 0 ? value : fallback;
}

} // namespace

std::optional<PostgresSettings>
postgresSettings(const QString &url, const Configuration &configuration, QString *error) {
    PostgresSettings settings;
    settings.url = url;
    QString secretError;
    settings.password =
        configuration.secret(QStringLiteral("store_password"), &secretError).toUtf8();
    // Failure is judged by the message, not by the password: an empty password read without error
    // is kept and passed on.
    if (!secretError.isEmpty()) {
        if (error) {
            *error = secretError;
        }
        return std::nullopt;
    }
    settings.lockTimeoutMs =
        milliseconds(configuration, "pg_lock_timeout_ms", PostgresSettings::DefaultLockTimeoutMs);
    settings.statementTimeoutMs = milliseconds(configuration, "pg_statement_timeout_ms",
                                               PostgresSettings::DefaultStatementTimeoutMs);
    return settings;
}

QString outboxPath(const Configuration &configuration) {
    return configuration.dataDir() + QStringLiteral("/outbox.sqlite");
}

QString listenerCachePath(const Configuration &configuration) {
    return configuration.dataDir() + QStringLiteral("/listener-cache.sqlite");
}

std::unique_ptr<DocumentStore> openDocumentStore(const Configuration &configuration, QString *error,
                                                 StoreOpenMode mode, SharedStoreWrites writes) {
    return openDocumentStore(configuration.storeUrl(), configuration, error, mode, writes);
}

std::unique_ptr<DocumentStore> openDocumentStore(const QString &url,
                                                 const Configuration &configuration, QString *error,
                                                 StoreOpenMode mode, SharedStoreWrites writes) {
    const std::optional<StoreAddress> address = StoreAddress::of(url, configuration, error);
    if (!address) {
        return nullptr;
    }
    if (address->kind == StoreAddress::Kind::Sqlite) {
        if (mode != StoreOpenMode::Read) {
            // Only modes that may create the file make its folder; Read leaves the disk untouched.
            PrivateFiles::makeFolder(QFileInfo(address->location).absolutePath());
        }
        return SqliteDocumentStore::open(
            address->location, error, mode,
            milliseconds(configuration, "store_busy_timeout_ms", DefaultBusyTimeoutMs));
    }
    const std::optional<PostgresSettings> settings =
        postgresSettings(address->location, configuration, error);
    if (!settings) {
        return nullptr;
    }
    // With Direct writes both paths stay empty, and that is what PostgresDocumentStore::open
    // receives. With Outbox both files sit in the data folder, so making the outbox's folder makes
    // the cache's too.
    QString outbox, cache;
    if (writes == SharedStoreWrites::Outbox) {
        outbox = outboxPath(configuration);
        cache = listenerCachePath(configuration);
        QDir().mkpath(QFileInfo(outbox).absolutePath());
    }
    return PostgresDocumentStore::open(*settings, mode, error, outbox, cache);
}

} // namespace vendara
