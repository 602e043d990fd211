#pragma once

#include "model/DocumentStore.h"

#include <memory>
#include <optional>

namespace vendara {

class Configuration;
struct PostgresSettings;

enum class StoreOpenMode {
    Use,        // the app and the commands that write: an embedded store is created or
                // migrated when it needs to be (taking the write lock only then)
    Read,       // commands that only read: nothing is created, migrated or locked for writing
    Initialize, // vendara-admin init: create or migrate the schema first, then check the store
};

// How long a command waits for another program's write before it says "store busy".
inline constexpr int DefaultBusyTimeoutMs = 5000;

// How writes to the shared (PostgreSQL) store travel: straight to it, failing when it is out
// of reach (the admin tool), or through the tablet's outbox in the data folder, so that they
// wait for the store and survive a restart (the app).
enum class SharedStoreWrites { Direct, Outbox };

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

} // namespace vendara
