#pragma once

#include <QByteArray>
#include <QString>

namespace vendara {

// Files and folders that only their owner can open: folders 0700, files 0600, whatever the
// process's umask (the mode is set explicitly after creating, since a umask can only take
// bits away). Everything a program keeps about patients goes through here.
class PrivateFiles {
public:
    static constexpr unsigned FolderMode = 0700;
    static constexpr unsigned FileMode = 0600;

    // Creates `path` and every missing parent as owner-only folders. Folders that exist are
    // left as they are (use restrict() for one the program owns).
    static bool makeFolder(const QString &path, QString *error = nullptr);

    // Creates `path` as an empty owner-only file when it is missing, for files another
    // library opens afterwards (an SQLite database); one that exists is restricted.
    static bool makeFile(const QString &path, QString *error = nullptr);

    // makeFile() for an SQLite database, and restrict() for its journal, -wal and -shm files,
    // which SQLite itself creates with the database's own mode.
    static bool makeDatabaseFile(const QString &path, QString *error = nullptr);

    // Takes group and other access away from an existing file or folder, keeping the owner's
    // own bits. Nothing to do for a missing path.
    static bool restrict(const QString &path, QString *error = nullptr);

    // Replaces `path` with `bytes` atomically: written to an owner-only temporary file beside
    // it, flushed to disk, then renamed over it. The folder must exist. On failure errno
    // holds the cause.
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // The permission bits of `path` (mode & 07777), or -1 when it cannot be read.
    static int mode(const QString &path);
};

} // namespace vendara
