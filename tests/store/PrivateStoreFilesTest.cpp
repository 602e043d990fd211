// What the embedded store and folder storage keep about patients is readable by their owner
// only, even for a process whose umask would let everyone read what it creates.
#include "model/AccountStore.h"
#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "model/FileStore.h"
#include "platform/files/PrivateFiles.h"
#include "store/AccountStoreFactory.h"
#include "store/FileStoreFactory.h"
#include "store/StoreFactory.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vendara;
using vendara::test::ScopedEnv;
using vendara::test::waitUntil;

namespace {

// The umask is 0 while the stores are opened and while the upload runs, so anything they create
// would be readable by everyone unless they set the modes themselves. Each path is then checked
// against an owner-only mode.
TEST(PrivateStoreFiles, StoreFileItsWalAndShmFolderAndFilesAreOwnerOnly) {
    QTemporaryDir dir;
    // The data folder does not exist yet, nor its parent: both are made here.
    const QString data = dir.filePath(QStringLiteral("home/vendara"));
    const ScopedEnv dataDir("VENDARA_DATA_DIR", data.toUtf8());
    // Empty values leave the factories on their defaults, which the expected paths below place
    // under VENDARA_DATA_DIR.
    const ScopedEnv store("VENDARA_STORE", QByteArray());
    const ScopedEnv files("VENDARA_FILES", QByteArray());
    const Configuration configuration(dir.filePath(QStringLiteral("vendara.conf")));

    // umask returns the previous mask, which is restored right after the opens so no other code
    // runs with a mask of 0.
    const mode_t saved = ::umask(0);
    QString error;
    auto documents = openDocumentStore(configuration, &error);
    auto accounts = openAccountStore(configuration, &error);
    auto storage = openFileStore(configuration, &error);
    ::umask(saved);
    ASSERT_TRUE(documents && accounts && storage) << error.toStdString();

    // A write, so that SQLite has made its -wal and -shm files, and an uploaded case sheet.
    bool written = false;
    documents->set(documents->document(QStringLiteral("appointments"), QStringLiteral("a1")),
                   {{QStringLiteral("patient_name"), Value(QStringLiteral("Asha"))}},
                   DocumentStore::SetMode::Replace, [&](const StoreError *) { written = true; });
    ASSERT_TRUE(waitUntil([&] { return written; }));
    // The upload creates its file now, so the mask is opened again for it.
    const mode_t again = ::umask(0);
    bool uploaded = false;
    storage->upload(storage->child(QStringLiteral("a1.pdf")), "%PDF-1.4",
                    QStringLiteral("application/pdf"),
                    [&](const FileMetadata *, const FileError *failure) {
                        EXPECT_FALSE(failure) << failure->description.toStdString();
                        uploaded = true;
                    });
    ASSERT_TRUE(waitUntil([&] { return uploaded; }));
    ::umask(again);

    const QString database = data + QStringLiteral("/clinic.sqlite");
    struct Expected {
        QString path;
        int mode;
    };
    // Folders must be 0700 and files 0600. "home" is listed because the store created it along
    // with the data folder.
    const Expected expected[] = {
        {dir.filePath(QStringLiteral("home")), 0700},
        {data, 0700},
        {database, 0600},
        {database + QStringLiteral("-wal"), 0600},
        {database + QStringLiteral("-shm"), 0600},
        {data + QStringLiteral("/files"), 0700},
        {data + QStringLiteral("/files/a1.pdf"), 0600},
    };
    for (const Expected &e : expected) {
        // The message prints the actual mode in octal, e.g. "0755".
        EXPECT_EQ(PrivateFiles::mode(e.path), e.mode)
            << e.path.toStdString() << " has mode 0" << std::oct << PrivateFiles::mode(e.path);
    }
}

// A store and files folder widened to 0755/0644 are narrowed back when opened again, and the open
// still succeeds.
TEST(PrivateStoreFiles, AnExistingStoreOpenToOthersIsNarrowedAndStillOpens) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const ScopedEnv dataDir("VENDARA_DATA_DIR", data.toUtf8());
    const ScopedEnv store("VENDARA_STORE", QByteArray());
    const ScopedEnv files("VENDARA_FILES", QByteArray());
    const Configuration configuration(dir.filePath(QStringLiteral("vendara.conf")));
    QString error;
    {
        auto documents = openDocumentStore(configuration, &error);
        ASSERT_TRUE(documents) << error.toStdString();
    }
    // As an earlier version left them: readable by everyone.
    const QString database = data + QStringLiteral("/clinic.sqlite");
    for (const QString &path : {data, data + QStringLiteral("/files"), database}) {
        // Makes the files folder exist before its chmod; repeating the call on later iterations
        // changes nothing.
        QDir().mkpath(data + QStringLiteral("/files"));
        ASSERT_EQ(
            ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644), 0);
    }
    auto documents = openDocumentStore(configuration, &error);
    auto storage = openFileStore(configuration, &error);
    ASSERT_TRUE(documents && storage) << error.toStdString();
    EXPECT_EQ(PrivateFiles::mode(data), 0700);
    EXPECT_EQ(PrivateFiles::mode(data + QStringLiteral("/files")), 0700);
    EXPECT_EQ(PrivateFiles::mode(database), 0600);
}

} // namespace
