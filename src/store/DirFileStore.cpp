/*
 * Keeps file objects as plain files in one folder. Each public operation runs a free function on a
 * one-thread pool, watched by a QFutureWatcher owned by the store. When it finishes, the
 * DiskResult and the caller's completion are handed to later(). The worker functions see only
 * copies of the folder, name and bytes, and report failures as a FileError inside DiskResult
 * rather than by return codes. Writes go through QSaveFile, which replaces the target only on
 * commit.
 */
#include "DirFileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>

#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstring>

namespace vendara {

namespace {

// When error is set, the other fields are unused. Only a read fills bytes; write and read fill
// size; write and lookup fill url.
struct DiskResult {
    QUrl url;
    QByteArray bytes;
    qint64 size = 0;
    std::optional<FileError> error;
};

// A folder removed after open gives Unavailable, rather than a per-file error.
std::optional<FileError> checkFolder(const QString &folder) {
    if (!QFileInfo(folder).isDir()) {
        return FileError{QStringLiteral("storage folder %1 is missing").arg(folder),
                         FileError::Code::Unavailable};
    }
    return std::nullopt;
}

// Only permission failures get their own code; every other failure maps to Other.
FileError::Code codeOf(QFileDevice::FileError error) {
    return error == QFileDevice::PermissionsError ? FileError::Code::PermissionDenied
                                                  : FileError::Code::Other;
}

// Worker thread: touches nothing but its arguments.
DiskResult writeObject(const QString &folder, const QString &name, const QByteArray &bytes) {
    DiskResult result;
    // Assigns and tests in one step, so the folder error is returned as is.
    if ((result.error = checkFolder(folder))) {
        return result;
    }
    const QString path = QDir(folder).filePath(name);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed upload leaves any
    // earlier object of that name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error =
            FileError{QStringLiteral("cannot write %1: %2").arg(path, file.errorString()),
                      codeOf(file.error())};
        return result;
    }
    // Clears errno so that a value left from an earlier call is not reported as this write's
    // reason.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // A full disk shows at the flush inside commit(), which QSaveFile reports as "Unknown
        // error"; the system's own reason is still in errno.
        const int reason = errno;
        QString why = file.errorString();
        // The system reason is used only when Qt's text is empty or the generic "Unknown error".
        if (reason != 0 && (why.isEmpty() || why == QLatin1String("Unknown error"))) {
            why = QString::fromLocal8Bit(std::strerror(reason));
        }
        result.error =
            FileError{QStringLiteral("cannot write %1: %2").arg(path, why), codeOf(file.error())};
        return result;
    }
    result.url = QUrl::fromLocalFile(path);
    result.size = bytes.size();
    return result;
}

// Checks only that a regular file exists, without reading it; a directory of that name is also
// NotFound.
DiskResult findObject(const QString &folder, const QString &name) {
    DiskResult result;
    if ((result.error = checkFolder(folder))) {
        return result;
    }
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isFile()) {
        result.error = FileError{QStringLiteral("no object \"%1\" in %2").arg(name, folder),
                                 FileError::Code::NotFound};
        return result;
    }
    result.url = QUrl::fromLocalFile(path);
    return result;
}

// Reuses findObject, so a missing object is NotFound here too. The whole file is read into memory.
DiskResult readObject(const QString &folder, const QString &name) {
    DiskResult result = findObject(folder, name);
    if (result.error) {
        return result;
    }
    QFile file(result.url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        result.error =
            FileError{QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()),
                      codeOf(file.error())};
        return result;
    }
    result.bytes = file.readAll();
    result.size = result.bytes.size();
    return result;
}

} // namespace

// mkpath also creates missing parents. The isDir check rejects a path that exists but is not a
// directory. cleanPath strips ".." parts and trailing separators.
std::unique_ptr<DirFileStore> DirFileStore::open(const QString &folder, QString *error) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (!QDir().mkpath(absolute) || !QFileInfo(absolute).isDir()) {
        if (error) {
            *error = QStringLiteral("cannot create the storage folder %1").arg(absolute);
        }
        return nullptr;
    }
    return std::unique_ptr<DirFileStore>(new DirFileStore(QDir::cleanPath(absolute)));
}

DirFileStore::DirFileStore(QString folder)
    : m_folder(std::move(folder)) {
    // With one thread, operations run one at a time in the order they were asked. A download asked
    // for after an upload of the same name therefore sees the new file.
    m_pool.setMaxThreadCount(1);
}

// The pool finishes what was started, so an upload made before closing still lands on disk;
// its completion is dropped with the watchers, which are our children.
DirFileStore::~DirFileStore() = default;

void DirFileStore::doUpload(const QString &name, const QByteArray &bytes,
                            const QString &contentType, UploadCompletion completion) {
    // The watcher is a child of the store, so it is destroyed with it and its completion is never
    // called.
    auto *watcher = new QFutureWatcher<DiskResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, name, contentType, completion = std::move(completion)] {
                const DiskResult result = watcher->result();
                watcher->deleteLater();
                // The completion, name, type and result are copied into the call, since the
                // watcher is about to be deleted.
                later([completion, name, contentType, result] {
                    if (result.error) {
                        completion(nullptr, &*result.error);
                        return;
                    }
                    const FileMetadata metadata{name, result.size, contentType, result.url};
                    completion(&metadata, nullptr);
                });
            });
    // QtConcurrent::run copies the arguments, so the worker never reads the store's members.
    watcher->setFuture(QtConcurrent::run(&m_pool, writeObject, m_folder, name, bytes));
}

// Only looks the object up; the completion receives its file URL, not its contents.
void DirFileStore::doDownloadUrl(const QString &name, AddressCompletion completion) {
    auto *watcher = new QFutureWatcher<DiskResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, completion = std::move(completion)] {
                const DiskResult result = watcher->result();
                watcher->deleteLater();
                later([completion, result] {
                    if (result.error) {
                        completion(nullptr, &*result.error);
                        return;
                    }
                    completion(&result.url, nullptr);
                });
            });
    watcher->setFuture(QtConcurrent::run(&m_pool, findObject, m_folder, name));
}

// Reads the object's whole content on the pool thread.
void DirFileStore::doDownload(const QString &name, DownloadCompletion completion) {
    auto *watcher = new QFutureWatcher<DiskResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, completion = std::move(completion)] {
                const DiskResult result = watcher->result();
                watcher->deleteLater();
                later([completion, result] {
                    if (result.error) {
                        completion(nullptr, &*result.error);
                        return;
                    }
                    completion(&result.bytes, nullptr);
                });
            });
    watcher->setFuture(QtConcurrent::run(&m_pool, readObject, m_folder, name));
}

} // namespace vendara
