/*
 * Tests LocalObjectStore, a key-value store kept in a named .sqlite file inside a given folder.
 * load() opens or creates the file, setObject() marks changes until save() writes them, and
 * failures fill an Error with a description and details.
 */
#include "platform/files/LocalObjectStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;

TEST(LocalObjectStore, OpensByNameAndSavesOnlyWhatChanged) {
    QTemporaryDir dir;
    {
        LocalObjectStore store(QStringLiteral("vendaradoctoripad"), dir.path());
        EXPECT_EQ(store.path(),
                  QDir(dir.path()).filePath(QStringLiteral("vendaradoctoripad.sqlite")));
        LocalObjectStore::Error error;
        ASSERT_TRUE(store.load(&error)) << error.description.toStdString();
        EXPECT_TRUE(QFile::exists(store.path()));
        EXPECT_FALSE(store.hasChanges());
        ASSERT_TRUE(store.setObject(QStringLiteral("k"), "v1", &error));
        EXPECT_TRUE(store.hasChanges());
        ASSERT_TRUE(store.save(&error));
        EXPECT_FALSE(store.hasChanges());
        ASSERT_TRUE(store.setObject(QStringLiteral("k"), "unsaved", &error));
        // Dropped: never saved.
    }
    // A second store with the same name sees only the saved value, which shows that the unsaved
    // set was not written when the first store was destroyed.
    LocalObjectStore again(QStringLiteral("vendaradoctoripad"), dir.path());
    LocalObjectStore::Error error;
    ASSERT_TRUE(again.load(&error));
    EXPECT_EQ(again.object(QStringLiteral("k")), QByteArray("v1"));
}

TEST(LocalObjectStore, ReportsAFileThatIsNotADatabase) {
    QTemporaryDir dir;
    QFile junk(QDir(dir.path()).filePath(QStringLiteral("broken.sqlite")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of filler make a file that load() rejects, and the error must carry the store's
    // path in userInfo.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    LocalObjectStore store(QStringLiteral("broken"), dir.path());
    LocalObjectStore::Error error;
    EXPECT_FALSE(store.load(&error));
    EXPECT_EQ(error.description, QStringLiteral("file is not a database"));
    EXPECT_TRUE(error.userInfo.contains(store.path())) << error.userInfo.toStdString();
}
