#pragma once

#include "model/FileStore.h"

#include <QHash>

#include <deque>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace vendara {

struct WebDavSettings {
    QUrl baseUrl; // the storage root; user info in it is ignored
    QString user; // basic authentication; empty for none
    QString password;
    int timeoutMs = 30000; // a request that makes no progress for this long fails
};

// File storage on a WebDAV server: PUT to store, HEAD to check an object before handing out
// its address (base URL + the percent-encoded name). Asynchronous on the store's thread.
class WebDavFileStore : public FileStore {
    Q_OBJECT
public:
    // nullptr and a one-line `error` when the settings cannot work.
    static std::unique_ptr<WebDavFileStore> open(const WebDavSettings &settings, QString *error);
    ~WebDavFileStore() override;

    QString backendName() const override { return QStringLiteral("webdav"); }
    QString location() const override;

    // The address of an object (whether or not it exists).
    QUrl objectUrl(const QString &name) const;

protected:
    void doUpload(const QString &name, const QByteArray &bytes, const QString &contentType,
                  UploadCompletion completion) override;
    void doDownloadUrl(const QString &name, AddressCompletion completion) override;
    void doDownload(const QString &name, DownloadCompletion completion) override;

private:
    WebDavFileStore(QUrl base, QByteArray authorization, int timeoutMs);

    // An upload, a download, or (without completion for either) a look-up of the address.
    struct Operation {
        QByteArray bytes;
        QString contentType;
        UploadCompletion uploaded;
        AddressCompletion found;
        DownloadCompletion downloaded;
    };
    void enqueue(const QString &name, Operation operation);
    void startNext(const QString &name);
    void finish(const QString &name, std::optional<FileError> error);
    QNetworkRequest request(const QUrl &url) const;
    // Calls `done` with the reply's failure, if any, when it finishes or stalls.
    void watch(QNetworkReply *reply, const char *method,
               std::function<void(std::optional<FileError>)> done);

    QUrl m_base;
    QByteArray m_authorization;
    int m_timeoutMs;
    QNetworkAccessManager *m_network;
    // Operations per name, the first in flight, so they reach the server in the order they
    // were made: the last upload is the one that stays, an address follows earlier uploads.
    QHash<QString, std::deque<Operation>> m_queues;
};

} // namespace vendara
