#pragma once

#include "model/FileStore.h"

#include <memory>

namespace vendara {

class Configuration;

// Opens the file storage the configuration names: "dir:<path>" (the embedded default, a
// folder in the data folder) or an "http(s)://" WebDAV root. WebDAV credentials: the user
// from the address or "files_user", the password from the secret "files_password".
// nullptr and a one-line `error` (never holding a password) when it cannot.
std::unique_ptr<FileStore> openFileStore(const Configuration &configuration, QString *error);
std::unique_ptr<FileStore> openFileStore(const QString &url, const Configuration &configuration,
                                         QString *error);

} // namespace vendara
