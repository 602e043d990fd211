#pragma once

#include "model/FileStore.h"

#include <memory>

namespace vendara {

class Configuration;
class DocumentStore;

// Opens the file storage the configuration names: "dir:<path>" (the embedded default, a
// folder in the data folder) or an "http(s)://" WebDAV root. WebDAV credentials: the user
// from the address or "files_user", the password from the secret "files_password".
// nullptr and a one-line `error` (never holding a password) when it cannot.
// The storage comes behind the upload queue in "upload-queue" of the data folder
// (QueuedFileStore): uploads wait there until stored, across restarts; `links` is where the
// queue writes the links of uploads resumed from an earlier run.
std::unique_ptr<FileStore> openFileStore(const Configuration &configuration, QString *error,
                                         DocumentStore *links = nullptr);
// The storage alone, without the queue.
std::unique_ptr<FileStore> openFileStore(const QString &url, const Configuration &configuration,
                                         QString *error);

} // namespace vendara
