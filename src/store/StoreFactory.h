#pragma once

#include "model/DocumentStore.h"

#include <memory>

namespace vendara {

class Configuration;

// Opens the store the configuration names: "sqlite:<path>" (the embedded default) or a
// "postgresql://" URL. nullptr and a one-line `error` when it cannot.
std::unique_ptr<DocumentStore> openDocumentStore(const Configuration &configuration,
                                                 QString *error);
std::unique_ptr<DocumentStore> openDocumentStore(const QString &url,
                                                 const Configuration &configuration,
                                                 QString *error);

} // namespace vendara
