/*
 * Checks that PrivateFiles creates and narrows files and folders so only their owner can reach
 * them. New folders end at 0700 and new files at 0600 under umasks 0, 022 and 0777. Existing
 * folders keep their modes unless restrict() is called on them. makeDatabaseFile narrows a store
 * together with its -wal and -shm companions and keeps its content. Failures report through the
 * optional error string, and LocalObjectStore::load is expected to leave its folder and database
 * private.
 */
#include "platform/files/PrivateFiles.h"
#include "platform/files/LocalObjectStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vendara;

namespace {

// The most permissive umask for the test's length: whatever is private is so by itself.
class PermissiveUmask {
public:
    // umask(0) returns the previous mask, which is saved for the destructor; with mask 0, any mode
    // narrower than requested must come from the code under test.
    PermissiveUmask()
        : m_saved(::umask(0)) {}
    ~PermissiveUmask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

// Sets a mode directly, so a later narrowing is visible; a failing chmod fails the test.
void makeWide(const QString &path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(PrivateFiles, CreatesOwnerOnlyFilesAndFoldersWhateverTheUmask) {
    QTemporaryDir dir;
    // Mask 0 grants every bit asked for, 022 strips group and other write, and 0777 strips
    // everything, yet each round expects the same modes.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0777)}) {
        SCOPED_TRACE(mask);
        // umask is process-wide, so it is restored right after the creating calls and before the
        // checks.
        const mode_t saved = ::umask(mask);
        // The mask is written in octal, so 022 gives "umask22" and 0777 gives "umask777", a fresh
        // tree per round.
        const QString base = dir.filePath(QStringLiteral("umask%1").arg(mask, 0, 8));
        const QString nested = base + QStringLiteral("/a/b");
        EXPECT_TRUE(PrivateFiles::makeFolder(nested));
        const QString file = nested + QStringLiteral("/record.pdf");
        QString error;
        EXPECT_TRUE(PrivateFiles::writeFile(file, "%PDF", &error)) << error.toStdString();
        const QString database = nested + QStringLiteral("/store.sqlite");
        EXPECT_TRUE(PrivateFiles::makeFile(database, &error)) << error.toStdString();
        ::umask(saved);

        // Every folder created along the path is checked, not only the deepest.
        for (const QString &folder : {base, base + QStringLiteral("/a"), nested}) {
            EXPECT_EQ(PrivateFiles::mode(folder), 0700) << folder.toStdString();
        }
        EXPECT_EQ(PrivateFiles::mode(file), 0600);
        EXPECT_EQ(PrivateFiles::mode(database), 0600);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("%PDF"));
        // No temporary file is left beside it.
        EXPECT_EQ(QDir(nested).entryList(QDir::Files).size(), 2);
    }
}

TEST(PrivateFiles, NarrowsWhatExistsButLeavesOtherFoldersAlone) {
    PermissiveUmask umask;
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    makeWide(shared, 0755);

    // A folder made inside an existing one leaves the existing one as it was.
    EXPECT_TRUE(PrivateFiles::makeFolder(shared + QStringLiteral("/inner")));
    EXPECT_EQ(PrivateFiles::mode(shared), 0755);
    // Calling makeFolder on a folder that already exists succeeds and leaves its mode.
    EXPECT_TRUE(PrivateFiles::makeFolder(shared));
    EXPECT_EQ(PrivateFiles::mode(shared), 0755);
    // restrict() takes group and other access away, keeping the owner's bits.
    EXPECT_TRUE(PrivateFiles::restrict(shared));
    EXPECT_EQ(PrivateFiles::mode(shared), 0700);

    const QString store = dir.filePath(QStringLiteral("clinic.sqlite"));
    QFile old(store);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The store is made world-writable and its companions world-readable, so all three must be
    // narrowed.
    makeWide(store, 0666);
    for (const char *suffix : {"-wal", "-shm"}) {
        QFile companion(store + QLatin1String(suffix));
        ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
        companion.close();
        makeWide(companion.fileName(), 0644);
    }
    // On an existing store this narrows it and both companions but keeps its bytes, as checked
    // below.
    EXPECT_TRUE(PrivateFiles::makeDatabaseFile(store));
    EXPECT_EQ(PrivateFiles::mode(store), 0600);
    EXPECT_EQ(PrivateFiles::mode(store + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(PrivateFiles::mode(store + QStringLiteral("-shm")), 0600);
    QFile kept(store);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old")) << "an existing file keeps its content";

    // A file replaced by writeFile() is private, whatever the mode of the one it replaced.
    makeWide(store, 0644);
    EXPECT_TRUE(PrivateFiles::writeFile(store, "new"));
    EXPECT_EQ(PrivateFiles::mode(store), 0600);

    // restrict() on a path that does not exist reports success.
    EXPECT_TRUE(PrivateFiles::restrict(dir.filePath(QStringLiteral("missing"))));
}

TEST(PrivateFiles, FailuresSayWhatAndWhy) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(PrivateFiles::writeFile(file, "x"));
    QString error;
    // A regular file in the middle of the path makes folder creation fail, and the message names
    // that file.
    EXPECT_FALSE(PrivateFiles::makeFolder(file + QStringLiteral("/sub"), &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    // writeFile fails when the parent folders are missing.
    EXPECT_FALSE(
        PrivateFiles::writeFile(dir.filePath(QStringLiteral("no/such/folder/x")), "x", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write "))) << error.toStdString();
}

TEST(PrivateFiles, TheLocalObjectStoreIsPrivate) {
    PermissiveUmask umask;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    // The store's first argument names its database file, "device.sqlite", inside the given
    // folder.
    LocalObjectStore store(QStringLiteral("device"), folder);
    LocalObjectStore::Error error;
    ASSERT_TRUE(store.load(&error)) << error.description.toStdString();
    EXPECT_EQ(PrivateFiles::mode(folder), 0700);
    EXPECT_EQ(PrivateFiles::mode(folder + QStringLiteral("/device.sqlite")), 0600);
}

} // namespace
