#pragma once

#include "model/DocumentStore.h"
#include "store/common/StoreOptions.h"

#include <memory>
#include <optional>

namespace vendara {

class Configuration;
struct PostgresSettings;

// Opens the store the configuration names: "sqlite:<path>" (the embedded default) or a
// "postgresql://" URL. nullptr and a one-line `error` when it cannot.
std::unique_ptr<DocumentStore>
openDocumentStore(const Configuration &configuration, QString *error,
                  StoreOpenMode mode = StoreOpenMode::Use,
                  SharedStoreWrites writes = SharedStoreWrites::Direct);
std::unique_ptr<DocumentStore>
openDocumentStore(const QString &url, const Configuration &configuration, QString *error,
                  StoreOpenMode mode = StoreOpenMode::Use,
                  SharedStoreWrites writes = SharedStoreWrites::Direct);

// How to reach the PostgreSQL store at `url`: the password from the configuration
// (VENDARA_STORE_PASSWORD or the 0600 file named by store_password_file) and the timeouts
// "pg_lock_timeout_ms" and "pg_statement_timeout_ms". nullopt and `error` when the password
// cannot be read.
std::optional<PostgresSettings>
postgresSettings(const QString &url, const Configuration &configuration, QString *error);

// The tablet's outbox file in the data folder.
QString outboxPath(const Configuration &configuration);
// The tablet's copy of its listeners' last results from the shared store, in the data folder.
QString listenerCachePath(const Configuration &configuration);

} // namespace vendara
