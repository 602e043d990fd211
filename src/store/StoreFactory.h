#pragma once

#include "model/DocumentStore.h"

#include <memory>

namespace vendara {

class Configuration;

enum class StoreOpenMode {
    Use,        // the app and most commands: the store must be usable as it is
    Initialize, // vendara-admin init: create or migrate the schema first
};

// Opens the store the configuration names: "sqlite:<path>" (the embedded default) or a
// "postgresql://" URL. nullptr and a one-line `error` when it cannot.
std::unique_ptr<DocumentStore> openDocumentStore(const Configuration &configuration,
                                                 QString *error,
                                                 StoreOpenMode mode = StoreOpenMode::Use);
std::unique_ptr<DocumentStore> openDocumentStore(const QString &url,
                                                 const Configuration &configuration,
                                                 QString *error,
                                                 StoreOpenMode mode = StoreOpenMode::Use);

} // namespace vendara
