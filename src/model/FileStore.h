#pragma once

#include "model/Value.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace vendara {

// Why a file storage operation failed. The description is one line and never holds a
// password or any other credential.
struct FileError {
    enum class Code {
        Other,
        InvalidArgument,  // a bad name or content type, refused before any I/O
        NotFound,         // no object under that name
        PermissionDenied, // credentials refused, writing forbidden
        Unavailable,      // storage unreachable, server failing, request stalled
    };
    QString description;
    Code code = Code::Other;
    int httpStatus = 0; // the server's answer when there was one
};

// What an upload stored.
struct FileMetadata {
    QString name;
    qint64 size = 0;
    QString contentType;
    QUrl downloadUrl; // absolute, without credentials
};

// Where the address of an object goes once the object is stored: `addressField` of the
// document `documentId` in `collection`, in one write with `fields`. An upload that has to
// wait keeps its link with it, so the link is written even when the object is stored after
// a restart of the application.
//
// With `entryAddressKey` set, `addressField` is a list instead: the address goes under that
// key into `entry`, and the entry is added to the list by array union (a list of kept notes,
// each with its address).
struct FileLink {
    QString collection;
    QString documentId;
    QString addressField;
    Value::Map fields;
    QString entryAddressKey;
    Value::Map entry;
};

// A place in file storage: the root, or one object directly under it. Objects have no
// children; a child of an object is refused when it is used.
class FileRef {
public:
    FileRef() = default; // the root

    bool isRoot() const { return m_name.isEmpty(); }
    QString name() const { return m_name; }
    FileRef child(const QString &name) const {
        return FileRef(isRoot() ? name : m_name + QLatin1Char('/') + name);
    }

private:
    explicit FileRef(QString name)
        : m_name(std::move(name)) {}
    QString m_name;
};

// The clinic's shared file storage: a flat folder of named objects. Completions are called
// exactly once, on the thread that owns the store (the main thread), never from inside the
// call that started the operation, and never after the store has been destroyed.
class FileStore : public QObject {
    Q_OBJECT
public:
    // Exactly one of the two pointers is set.
    using UploadCompletion = std::function<void(const FileMetadata *, const FileError *)>;
    using AddressCompletion = std::function<void(const QUrl *, const FileError *)>;
    using DownloadCompletion = std::function<void(const QByteArray *, const FileError *)>;

    ~FileStore() override = default;

    // "dir", "webdav".
    virtual QString backendName() const = 0;
    // Where the objects live, for messages: a folder or an address without credentials.
    virtual QString location() const = 0;

    FileRef root() const { return {}; }
    FileRef child(const QString &name) const { return root().child(name); }

    // Stores `bytes` under the reference's name, replacing any object of that name. An empty
    // content type stands for "application/octet-stream". A backend may serve the object by
    // its name's extension rather than by the type given here.
    //
    // A store that keeps an upload queue (the application's) calls the completion only once
    // the object really is stored, however late; `link`, when given, is kept with the upload
    // and written by the queue if the upload outlives this run of the application.
    void upload(const FileRef &ref, const QByteArray &bytes, const QString &contentType,
                UploadCompletion completion, std::optional<FileLink> link = std::nullopt) {
        if (!completion) {
            completion = [](const FileMetadata *, const FileError *) {};
        }
        if (auto reason = checkName(ref.name())) {
            fail(std::move(completion), {*reason, FileError::Code::InvalidArgument});
            return;
        }
        const QString type =
            contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
        if (auto reason = checkContentType(type)) {
            fail(std::move(completion), {*reason, FileError::Code::InvalidArgument});
            return;
        }
        doUploadLinked(ref.name(), bytes, type, std::move(link), std::move(completion));
    }

    // The address the object can be downloaded from; an error when there is no such object.
    void downloadUrl(const FileRef &ref, AddressCompletion completion) {
        if (!completion) {
            completion = [](const QUrl *, const FileError *) {};
        }
        if (auto reason = checkName(ref.name())) {
            FileError error{*reason, FileError::Code::InvalidArgument};
            later([completion = std::move(completion), error] { completion(nullptr, &error); });
            return;
        }
        doDownloadUrl(ref.name(), std::move(completion));
    }

    // The bytes stored under the reference's name; an error when there is no such object.
    void download(const FileRef &ref, DownloadCompletion completion) {
        if (!completion) {
            completion = [](const QByteArray *, const FileError *) {};
        }
        if (auto reason = checkName(ref.name())) {
            FileError error{*reason, FileError::Code::InvalidArgument};
            later([completion = std::move(completion), error] { completion(nullptr, &error); });
            return;
        }
        doDownload(ref.name(), std::move(completion));
    }

    // An object name stays one object at the root: not empty, not "." or "..", no "/", "\",
    // NUL or other control characters, at most 200 bytes in UTF-8 (room for the temporary
    // names that atomic writes use). Returns the reason when refused.
    static std::optional<QString> checkName(const QString &name) {
        if (name.isEmpty()) {
            return QStringLiteral("object name is empty");
        }
        const auto refused = [&name](const QString &why) {
            return QStringLiteral("object name \"%1\" is refused: %2").arg(printable(name), why);
        };
        if (name == QLatin1String(".") || name == QLatin1String("..")) {
            return refused(QStringLiteral("it names a folder"));
        }
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
            return refused(QStringLiteral("objects live directly at the storage root"));
        }
        for (const QChar c : name) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                return refused(QStringLiteral("it holds a control character"));
            }
        }
        if (name.toUtf8().size() > 200) {
            return refused(QStringLiteral("it is longer than 200 bytes"));
        }
        return std::nullopt;
    }

protected:
    explicit FileStore(QObject *parent = nullptr)
        : QObject(parent) {}

    // Backends implement these, called on the store's thread with a checked name and a
    // callable completion, which they must call exactly once through later().
    virtual void doUpload(const QString &name, const QByteArray &bytes, const QString &contentType,
                          UploadCompletion completion) = 0;
    // An upload with its link; a store without a queue has nothing to keep it for.
    virtual void doUploadLinked(const QString &name, const QByteArray &bytes,
                                const QString &contentType, std::optional<FileLink> link,
                                UploadCompletion completion) {
        Q_UNUSED(link);
        doUpload(name, bytes, contentType, std::move(completion));
    }
    virtual void doDownloadUrl(const QString &name, AddressCompletion completion) = 0;
    virtual void doDownload(const QString &name, DownloadCompletion completion) = 0;

    // Runs `fn` on the store's thread from the event loop; dropped when the store is gone.
    void later(std::function<void()> fn) {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    }

    void fail(UploadCompletion completion, FileError error) {
        later([completion = std::move(completion), error] { completion(nullptr, &error); });
    }

private:
    // Names in messages: control characters shown as \xNN so the line stays one line.
    static QString printable(const QString &name) {
        QString text;
        for (const QChar c : name) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            } else {
                text += c;
            }
        }
        return text;
    }

    // "type/subtype" with optional parameters, printable ASCII only (it becomes a header).
    static std::optional<QString> checkContentType(const QString &type) {
        for (const QChar c : type) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
                return QStringLiteral("content type holds a character that is not printable "
                                      "ASCII");
            }
        }
        const QString essence = type.section(QLatin1Char(';'), 0, 0).trimmed();
        const int slash = essence.indexOf(QLatin1Char('/'));
        if (slash <= 0 || slash == essence.size() - 1 || essence.count(QLatin1Char('/')) != 1 ||
            essence.contains(QLatin1Char(' '))) {
            return QStringLiteral("content type \"%1\" is not of the form type/subtype").arg(type);
        }
        return std::nullopt;
    }
};

} // namespace vendara
