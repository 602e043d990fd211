/*
 * Creates folders and files and sets their modes explicitly after creating them, so the umask
 * cannot leave them open to others. Single files are replaced through a temporary file that is
 * fsynced and renamed. Each failure goes through fail(), which fills the optional message and
 * leaves the cause in errno.
 */
#include "platform/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendara {

namespace {

bool fail(QString *error, const QString &what, int code) {
    if (error) {
        *error = QStringLiteral("%1: %2").arg(what, qt_error_string(code));
    }
    // Sets errno again because building the message may have changed it.
    errno = code; // for callers that tell a refusal from other failures
    return false;
}

// write() may write fewer bytes than asked, so the loop goes on from where it stopped, and retries
// when a signal interrupts it.
bool writeAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool PrivateFiles::makeFolder(const QString &path, QString *error) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The missing folders, innermost last.
    QStringList missing;
    // For "/a/b/c" with only "/a" existing, missing becomes {"/a/b", "/a/b/c"}, so parents are
    // made first.
    for (QString folder = absolute; !QFileInfo(folder).exists();) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        // The root is its own parent, which ends the loop for a path whose top does not exist.
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    for (const QString &folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), FolderMode) != 0) {
            if (errno == EEXIST && QFileInfo(folder).isDir()) {
                continue; // made by someone else meanwhile: left as it is
            }
            return fail(error, QStringLiteral("cannot create the folder %1").arg(folder), errno);
        }
        // mkdir's mode is reduced by the umask, so the mode is set again to 0700.
        if (::chmod(name.constData(), FolderMode) != 0) {
            return fail(error, QStringLiteral("cannot make the folder %1 private").arg(folder),
                        errno);
        }
    }
    // Catches a path that already exists but is a file rather than a folder.
    if (!QFileInfo(absolute).isDir()) {
        if (error) {
            *error = QStringLiteral("%1 is not a folder").arg(absolute);
        }
        return false;
    }
    return true;
}

bool PrivateFiles::makeFile(const QString &path, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL keeps an existing file from being truncated; such a file is only restricted.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FileMode);
    if (fd < 0) {
        if (errno == EEXIST) {
            return restrict(path, error);
        }
        return fail(error, QStringLiteral("cannot create %1").arg(path), errno);
    }
    const bool ok = ::fchmod(fd, FileMode) == 0;
    // errno is saved before close(), which may change it.
    const int code = errno;
    ::close(fd);
    return ok || fail(error, QStringLiteral("cannot make %1 private").arg(path), code);
}

bool PrivateFiles::makeDatabaseFile(const QString &path, QString *error) {
    if (!makeFile(path, error)) {
        return false;
    }
    // Journal files that do not exist yet pass, since restrict() does nothing for a missing path.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        if (!restrict(path + QLatin1String(suffix), error)) {
            return false;
        }
    }
    return true;
}

bool PrivateFiles::restrict(const QString &path, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        // A missing path succeeds; any other stat failure is reported.
        return errno == ENOENT || fail(error, QStringLiteral("cannot read %1").arg(path), errno);
    }
    if ((status.st_mode & 077) == 0) {
        return true;
    }
    // Keeps only the owner's bits: a file at 0644 becomes 0600. Setuid and sticky bits are dropped
    // too.
    if (::chmod(name.constData(), status.st_mode & 0700) != 0) {
        return fail(
            error, QStringLiteral("%1 is open to other users and cannot be made private").arg(path),
            errno);
    }
    return true;
}

bool PrivateFiles::writeFile(const QString &path, const QByteArray &bytes, QString *error) {
    // mkostemp replaces the six X's with a unique name in the same folder, so the rename stays
    // within one file system.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(error, QStringLiteral("cannot write %1").arg(path), errno);
    }
    // fsync before the rename, so the new name never points at data still waiting to reach the
    // disk.
    bool ok = ::fchmod(fd, FileMode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int code = errno;
    // A failed close can mean the data was not written, so it counts only when the earlier steps
    // succeeded, and it keeps their errno otherwise.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("cannot write %1").arg(path), code);
    }
    return true;
}

int PrivateFiles::mode(const QString &path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    // Includes the setuid, setgid and sticky bits, not only the 0777 permission bits.
    return int(status.st_mode & 07777);
}

} // namespace vendara
