/*
 * Opens file storage from a configured address. The one-argument form opens the storage named by
 * filesUrl and wraps it in a QueuedFileStore kept in the data folder's "upload-queue". The URL
 * form picks the backend by prefix. "dir:" is tested on the raw text before any URL parsing; http
 * and https addresses become a WebDAV store, with credentials taken from the address, the
 * configuration value and the secret. Any other address is refused, echoed without its user info.
 * `refuse` stores the message only when `error` is given.
 */
#include "store/FileStoreFactory.h"

#include "model/Configuration.h"
#include "store/files/DirFileStore.h"
#include "store/files/QueuedFileStore.h"
#include "store/files/WebDavFileStore.h"

namespace vendara {

std::unique_ptr<FileStore> openFileStore(const Configuration &configuration, QString *error,
                                         DocumentStore *links) {
    // Calls the URL form; its error message is passed through unchanged.
    auto storage = openFileStore(configuration.filesUrl(), configuration, error);
    if (!storage) {
        return nullptr;
    }
    return std::make_unique<QueuedFileStore>(
        std::move(storage), configuration.dataDir() + QStringLiteral("/upload-queue"), links);
}

std::unique_ptr<FileStore> openFileStore(const QString &url, const Configuration &configuration,
                                         QString *error) {
    const auto refuse = [error](const QString &why) {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    if (url.startsWith(QLatin1String("dir:"))) {
        // For example, "dir:/srv/files" gives "/srv/files", while a bare "dir:" falls back to
        // "files" in the data folder.
        QString folder = url.mid(4);
        if (folder.isEmpty()) {
            folder = configuration.dataDir() + QStringLiteral("/files");
        }
        return DirFileStore::open(folder, error);
    }
    // In strict mode a malformed address is invalid, which makes the refusal below show "?" for
    // it.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // A password in the address is refused outright rather than used or dropped.
        if (!parsed.password().isEmpty()) {
            return refuse(QStringLiteral("the file storage address holds a password: give it "
                                         "through VENDARA_FILES_PASSWORD or files_password_file"));
        }
        WebDavSettings settings;
        settings.baseUrl = parsed;
        settings.user = parsed.userName();
        // The user in the address wins; "files_user" is used only when the address names none.
        if (settings.user.isEmpty()) {
            settings.user = configuration.value(QStringLiteral("files_user"));
        }
        QString secretError;
        settings.password = configuration.secret(QStringLiteral("files_password"), &secretError);
        // A non-empty secretError means the secret could not be read, and it is reported as the
        // failure.
        if (!secretError.isEmpty()) {
            return refuse(secretError);
        }
        return WebDavFileStore::open(settings, error);
    }
    // The address is echoed without user info, in case it holds a password after all.
    const QString shown =
        parsed.isValid() ? parsed.toDisplayString(QUrl::RemoveUserInfo) : QStringLiteral("?");
    return refuse(QStringLiteral("unknown file storage \"%1\": use dir:<path> or an http(s):// "
                                 "WebDAV address")
                      .arg(shown));
}

} // namespace vendara
