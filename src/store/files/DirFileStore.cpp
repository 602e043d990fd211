/*
 * Keeps named objects as files in one local folder, doing all disk work on a single-thread pool
 * and delivering results through completions. Each operation runs a free function that sees only
 * its copied arguments and returns a DiskResult. whenDone() watches the future and, once it
 * finishes, passes the result to a callback that uses tell() to hand over either a value or a
 * FileError. The store is built through open(), which creates and restricts the folder before the
 * constructor runs.
 */
#include "store/files/DirFileStore.h"

#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

namespace vendara {

namespace {

// What a worker hands back: the file's URL, its bytes for reads, its size, and an error; when the
// error is set, tell() passes only the error on.
struct DiskResult {
    QUrl url;
    QByteArray bytes;
    qint64 size = 0;
    std::optional<FileError> error;
};

// Checked on every operation, so a folder removed after open() is reported as Unavailable.
std::optional<FileError> checkFolder(const QString &folder) {
    if (!QFileInfo(folder).isDir()) {
        return FileError{QStringLiteral("storage folder %1 is missing").arg(folder),
                         FileError::Code::Unavailable};
    }
    return std::nullopt;
}

// Only a permissions failure is told apart; every other Qt file error becomes Other.
FileError::Code codeOf(QFileDevice::FileError error) {
    return error == QFileDevice::PermissionsError ? FileError::Code::PermissionDenied
                                                  : FileError::Code::Other;
}

// Worker thread: touches nothing but its arguments.
DiskResult writeObject(const QString &folder, const QString &name, const QByteArray &bytes) {
    DiskResult result;
    if ((result.error = checkFolder(folder))) {
        return result;
    }
    const QString path = QDir(folder).filePath(name);
    QString why;
    if (!PrivateFiles::writeFile(path, bytes, &why)) {
        // The errno left by the failed write decides between PermissionDenied and Other.
        result.error =
            FileError{why, errno == EACCES || errno == EPERM ? FileError::Code::PermissionDenied
                                                             : FileError::Code::Other};
        return result;
    }
    result.url = QUrl::fromLocalFile(path);
    // The size reported is that of the bytes given, not read back from disk.
    result.size = bytes.size();
    return result;
}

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

DiskResult readObject(const QString &folder, const QString &name) {
    // Reading reuses findObject's checks, so a missing folder or file gives the same errors as
    // asking for a URL.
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

// Tells `completion` the result's error, or else `value`.
template <typename T>
void tell(const std::function<void(const T *, const FileError *)> &completion,
          const DiskResult &result, const T &value) {
    // Exactly one of the two pointers is non-null.
    if (result.error) {
        completion(nullptr, &*result.error);
    } else {
        completion(&value, nullptr);
    }
}

} // namespace

std::unique_ptr<DirFileStore> DirFileStore::open(const QString &folder, QString *error) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    QString why;
    // Failing to create the folder is fatal, while failing to restrict it below is only printed
    // and the store still opens.
    if (!PrivateFiles::makeFolder(absolute, &why)) {
        if (error) {
            *error = QStringLiteral("cannot create the storage folder %1 (%2)").arg(absolute, why);
        }
        return nullptr;
    }
    // Case sheets and notes are patients' records: the folder is its owner's alone.
    if (!PrivateFiles::restrict(absolute, &why)) {
        Console::line(QStringLiteral("Error : ") + why);
    }
    return std::unique_ptr<DirFileStore>(new DirFileStore(QDir::cleanPath(absolute)));
}

DirFileStore::DirFileStore(QString folder)
    : m_folder(std::move(folder)) {
    // One thread means disk operations run one at a time, never in parallel on the folder.
    m_pool.setMaxThreadCount(1);
}

// The pool finishes what was started, so an upload made before closing still lands on disk;
// its completion is dropped with the watchers, which are our children.
DirFileStore::~DirFileStore() = default;

template <typename Result>
void DirFileStore::whenDone(QFuture<Result> work, std::function<void(const Result &)> done) {
    // The watcher is parented to the store, so if the store is destroyed first, the watcher and
    // its pending completion go with it.
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
        // The result is copied out before deleteLater, and done runs through later() with its own
        // copy, so it does not depend on the watcher's lifetime.
        const Result result = watcher->result();
        watcher->deleteLater();
        later([done, result] { done(result); });
    });
    watcher->setFuture(std::move(work));
}

void DirFileStore::doUpload(const QString &name, const QByteArray &bytes,
                            const QString &contentType, UploadCompletion completion) {
    // m_folder, name and bytes go to the worker by value, so it shares no member state with this
    // thread; name and contentType are captured for the metadata, since the worker returns
    // neither.
    whenDone<DiskResult>(
        QtConcurrent::run(&m_pool, writeObject, m_folder, name, bytes),
        [name, contentType, completion = std::move(completion)](const DiskResult &result) {
            tell(completion, result, FileMetadata{name, result.size, contentType, result.url});
        });
}

// Only checks that the file exists and gives its local URL; nothing is read.
void DirFileStore::doDownloadUrl(const QString &name, AddressCompletion completion) {
    whenDone<DiskResult>(QtConcurrent::run(&m_pool, findObject, m_folder, name),
                         [completion = std::move(completion)](const DiskResult &result) {
                             tell(completion, result, result.url);
                         });
}

void DirFileStore::doDownload(const QString &name, DownloadCompletion completion) {
    whenDone<DiskResult>(QtConcurrent::run(&m_pool, readObject, m_folder, name),
                         [completion = std::move(completion)](const DiskResult &result) {
                             tell(completion, result, result.bytes);
                         });
}

} // namespace vendara
