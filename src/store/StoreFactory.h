#pragma once

#include "model/DocumentStore.h"

#include <memory>

namespace vendara {

class Configuration;

enum class StoreOpenMode {
    Use,        // the app and the commands that write: an embedded store is created or
                // migrated when it needs to be (taking the write lock only then)
    Read,       // commands that only read: nothing is created, migrated or locked for writing
    Initialize, // vendara-admin init: create or migrate the schema first, then check the store
};

// How long a command waits for another program's write before it says "store busy".
inline constexpr int DefaultBusyTimeoutMs = 5000;

// Opens the store the configuration names: "sqlite:<path>" (the embedded default) or a
// "postgresql://" URL. nullptr and a one-line `error` when it cannot.
std::unique_ptr<DocumentStore> openDocumentStore(const Configuration &configuration, QString *error,
                                                 StoreOpenMode mode = StoreOpenMode::Use);
std::unique_ptr<DocumentStore> openDocumentStore(const QString &url,
                                                 const Configuration &configuration, QString *error,
                                                 StoreOpenMode mode = StoreOpenMode::Use);

} // namespace vendara
