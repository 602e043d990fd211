/*
 * Stores objects on a WebDAV server through QNetworkAccessManager. Each operation is queued per
 * object name and only the front one is sent; finish() pops it, starts the next and hands the
 * result to the caller's completion through later(). Uploads are PUT with their content type,
 * downloads are GET and address look-ups are HEAD, all sent to objectUrl(name) with the Basic
 * authorization built in open() and with redirects not followed. watch() aborts a request that
 * stops making progress, and replyError() turns each reply into a FileError, or into none for a
 * 2xx status.
 */
#include "store/files/WebDavFileStore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vendara {

namespace {

QString describe(const QUrl &url) {
    // Addresses shown in messages drop any user info.
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

std::optional<FileError> replyError(QNetworkReply *reply, const char *method, bool timedOut,
                                    int timeoutMs) {
    // Checks run in a fixed order: the stall first, because an aborted reply carries only the
    // abort; then a missing HTTP status; then the status code itself.
    const QString what = QStringLiteral("%1 %2").arg(QLatin1String(method), describe(reply->url()));
    if (timedOut) {
        // A timeoutMs of 30000 reads as "no progress for 30 s".
        return FileError{
            QStringLiteral("%1: no progress for %2 s, gave up").arg(what).arg(timeoutMs / 1000.0),
            FileError::Code::Unavailable};
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        // With no HTTP status, a reply that reports no network error is Other; a network error is
        // Unavailable.
        if (reply->error() == QNetworkReply::NoError) {
            return FileError{what + QStringLiteral(": no HTTP answer"), FileError::Code::Other};
        }
        return FileError{QStringLiteral("%1: cannot reach the server (%2)")
                             .arg(what, reply->errorString().simplified()),
                         FileError::Code::Unavailable};
    }
    const int status = statusAttribute.toInt();
    if (status >= 200 && status < 300) {
        return std::nullopt;
    }
    QString reason =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().simplified();
    FileError::Code code = FileError::Code::Other;
    QString hint;
    // 401 and 403 map to PermissionDenied, 404 to NotFound, any 5xx to Unavailable, and every
    // other code to Other. Only 3xx gets a redirect hint, because request() sets a manual redirect
    // policy.
    if (status == 401) {
        code = FileError::Code::PermissionDenied;
        hint = QStringLiteral(" (user name or password refused)");
    } else if (status == 403) {
        code = FileError::Code::PermissionDenied;
        hint = QStringLiteral(" (not allowed)");
    } else if (status == 404) {
        code = FileError::Code::NotFound;
    } else if (status >= 500) {
        code = FileError::Code::Unavailable;
    } else if (status >= 300 && status < 400) {
        hint = QStringLiteral(" (redirects are not followed; check the storage address)");
    }
    // A 404 on GET reads "GET <address>: HTTP 404 Not Found"; an empty reason phrase is left out
    // together with its space.
    FileError error{QStringLiteral("%1: HTTP %2%3%4")
                        .arg(what)
                        .arg(status)
                        .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason, hint),
                    code};
    error.httpStatus = status;
    return error;
}

} // namespace

std::unique_ptr<WebDavFileStore> WebDavFileStore::open(const WebDavSettings &settings,
                                                       QString *error) {
    // Sets `error` only when one is given and always yields nullptr.
    const auto refuse = [error](const QString &why) {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    // User info in baseUrl is dropped here, so credentials come only from user and password.
    QUrl base = settings.baseUrl.adjusted(QUrl::RemoveUserInfo);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        base.host().isEmpty()) {
        return refuse(QStringLiteral("file storage address \"%1\" is not an http(s):// address")
                          .arg(describe(base)));
    }
    if (base.hasQuery() || base.hasFragment()) {
        return refuse(QStringLiteral("file storage address \"%1\" must not have a query or a "
                                     "fragment")
                          .arg(describe(base)));
    }
    // A colon would end the user name inside Basic credentials, which are user:password.
    if (settings.user.contains(QLatin1Char(':'))) {
        return refuse(QStringLiteral("file storage user name must not contain \":\""));
    }
    // A user and a password must come together: either one without the other is refused.
    if (!settings.password.isEmpty() && settings.user.isEmpty()) {
        return refuse(QStringLiteral("file storage password given without a user name"));
    }
    if (!settings.user.isEmpty() && settings.password.isEmpty()) {
        return refuse(
            QStringLiteral("no password for file storage user \"%1\"").arg(settings.user));
    }
    // Objects are named relative to the root folder, so the root ends with "/".
    if (!base.path().endsWith(QLatin1Char('/'))) {
        base.setPath(base.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
    }
    QByteArray authorization;
    if (!settings.user.isEmpty()) {
        // The credentials are base64 of the UTF-8 "user:password", and request() attaches them to
        // every request.
        authorization =
            "Basic " + (settings.user + QLatin1Char(':') + settings.password).toUtf8().toBase64();
    }
    // A timeout of zero or below becomes 1 ms.
    return std::unique_ptr<WebDavFileStore>(
        new WebDavFileStore(base, authorization, qMax(1, settings.timeoutMs)));
}

WebDavFileStore::WebDavFileStore(QUrl base, QByteArray authorization, int timeoutMs)
    : m_base(std::move(base))
    , m_authorization(std::move(authorization))
    , m_timeoutMs(timeoutMs)
    , m_network(new QNetworkAccessManager(this)) {}

WebDavFileStore::~WebDavFileStore() {
    // Requests still running end here without calling back into a half-destroyed store.
    const auto replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString WebDavFileStore::location() const {
    return describe(m_base);
}

QUrl WebDavFileStore::objectUrl(const QString &name) const {
    // Every byte outside the unreserved set is encoded, "%" included, so the server decodes
    // the name back to exactly one path segment.
    QUrl url = m_base;
    // A name such as "a/b c" becomes the single segment a%2Fb%20c after the base path.
    url.setPath(m_base.path(QUrl::FullyEncoded) +
                    QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
    return url;
}

QNetworkRequest WebDavFileStore::request(const QUrl &url) const {
    QNetworkRequest request(url);
    // A 3xx answer therefore reaches replyError() as an error instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!m_authorization.isEmpty()) {
        request.setRawHeader("Authorization", m_authorization);
    }
    return request;
}

void WebDavFileStore::watch(QNetworkReply *reply, const char *method,
                            std::function<void(std::optional<FileError>)> done) {
    // The stall timer is a child of the reply and dies with it. Any upload or download progress
    // restarts it, so the timeout limits idle time, not the length of the whole request.
    auto *stall = new QTimer(reply);
    stall->setSingleShot(true);
    stall->setInterval(m_timeoutMs);
    // The flag is shared with the finished handler so that an abort caused by a stall is reported
    // as a timeout, not as a network failure.
    auto timedOut = std::make_shared<bool>(false);
    connect(stall, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    const auto progressed = [stall] { stall->start(); };
    connect(reply, &QNetworkReply::uploadProgress, stall, progressed);
    connect(reply, &QNetworkReply::downloadProgress, stall, progressed);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, method, timedOut, done = std::move(done)] {
                auto error = replyError(reply, method, *timedOut, m_timeoutMs);
                // deleteLater() keeps the reply readable while done() runs, which the GET path
                // needs for readAll().
                reply->deleteLater();
                done(std::move(error));
            });
    stall->start();
}

void WebDavFileStore::doUpload(const QString &name, const QByteArray &bytes,
                               const QString &contentType, UploadCompletion completion) {
    enqueue(name, {bytes, contentType, std::move(completion), {}, {}});
}

void WebDavFileStore::doDownloadUrl(const QString &name, AddressCompletion completion) {
    enqueue(name, {{}, {}, {}, std::move(completion), {}});
}

void WebDavFileStore::doDownload(const QString &name, DownloadCompletion completion) {
    enqueue(name, {{}, {}, {}, {}, std::move(completion)});
}

void WebDavFileStore::enqueue(const QString &name, Operation operation) {
    auto &queue = m_queues[name];
    queue.push_back(std::move(operation));
    // Only an operation that arrives at an empty queue starts here; any other waits for finish()
    // of the one ahead of it.
    if (queue.size() == 1) {
        startNext(name);
    }
}

void WebDavFileStore::startNext(const QString &name) {
    const Operation &next = m_queues[name].front();
    QNetworkRequest request = this->request(objectUrl(name));
    if (next.uploaded) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, next.contentType);
        watch(m_network->put(request, next.bytes), "PUT",
              [this, name](std::optional<FileError> error) { finish(name, std::move(error)); });
    } else if (next.downloaded) {
        QNetworkReply *reply = m_network->get(request);
        watch(reply, "GET", [this, name, reply](std::optional<FileError> error) {
            if (!error) {
                // The body goes into the operation still at the front, which is the one this GET
                // belongs to.
                m_queues[name].front().bytes = reply->readAll();
            }
            finish(name, std::move(error));
        });
    } else {
        // No upload or download completion means an address look-up, checked with HEAD.
        watch(m_network->head(request), "HEAD",
              [this, name](std::optional<FileError> error) { finish(name, std::move(error)); });
    }
}

void WebDavFileStore::finish(const QString &name, std::optional<FileError> error) {
    auto &queue = m_queues[name];
    // The finished operation is moved out, and the next one is started before this result is
    // handed on, so the name's requests go out in order.
    Operation done = std::move(queue.front());
    queue.pop_front();
    if (queue.empty()) {
        // Empty queues are removed, so m_queues holds only names with work pending.
        m_queues.remove(name);
    } else {
        startNext(name);
    }
    const QUrl url = objectUrl(name);
    if (done.uploaded) {
        // The metadata reports the size and address of the uploaded bytes; nothing is read back
        // from the server.
        const FileMetadata metadata{name, done.bytes.size(), done.contentType, url};
        later([completion = std::move(done.uploaded), metadata, error] {
            error ? completion(nullptr, &*error) : completion(&metadata, nullptr);
        });
        return;
    }
    if (done.downloaded) {
        later([completion = std::move(done.downloaded), bytes = done.bytes, error] {
            error ? completion(nullptr, &*error) : completion(&bytes, nullptr);
        });
        return;
    }
    // Only a look-up's NotFound is reworded to name the object and the storage root.
    if (error && error->code == FileError::Code::NotFound) {
        error->description =
            QStringLiteral("no object \"%1\" at %2 (%3)").arg(name, location(), error->description);
    }
    later([completion = std::move(done.found), url, error] {
        error ? completion(nullptr, &*error) : completion(&url, nullptr);
    });
}

} // namespace vendara
