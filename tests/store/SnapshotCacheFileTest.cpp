// The tablet's copy of its listeners' last results: kept exactly, per store, doctor and query,
// bounded, private, and never in the way when it is damaged.

#include "support/TestSupport.h"
#include "support/ValuePrinter.h"

#include "platform/files/PrivateFiles.h"
#include "store/offline/SnapshotCacheFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// Builds a Range query on the "date" field of "appointments" with lower = day and upper = day + 1.
// For example, dayQuery(1) spans 1..2 and dayQuery(2) spans 2..3, so two days differ only in their
// bounds, and key() must still tell them apart.
Query dayQuery(qint64 day) {
    Query query;
    query.kind = Query::Kind::Range;
    query.collection = "appointments";
    query.field = "date";
    query.lower = day;
    query.upper = day + 1;
    return query;
}

// Makes `count` documents with ids "name-0" up to "name-(count-1)". Each holds an integer, a
// timestamp, a double and two bytes that include a zero byte, so an exact round trip covers
// several value kinds. visits(3, "old") gives "old-0".."old-2" and visits(5) gives
// "visit-0".."visit-4", so the two sets can never compare equal.
std::vector<DocumentSnapshot> visits(int count, const QString &name = "visit") {
    std::vector<DocumentSnapshot> documents;
    for (int i = 0; i < count; ++i) {
        documents.emplace_back(QStringLiteral("%1-%2").arg(name).arg(i),
                               Value(Value::Map{{"n", Value(qint64(i))},
                                                {"at", Value(Timestamp{1000 + i})},
                                                {"weight", Value(41.0)},
                                                {"scan", Value::bytes(QByteArray("\0\1", 2))}}));
    }
    return documents;
}

} // namespace

TEST(SnapshotCacheFile, KeepsEachKeysNewestResultsExactlyAndApart) {
    QTemporaryDir data;
    const QString path = data.filePath("listener-cache.sqlite");
    const QString clinic = "vendara@10.0.0.5:5432/clinic";
    // Every key is built from three parts: the store string, the doctor and the query. Each entry
    // in `others` changes exactly one of those parts from `monday`.
    const QString monday = SnapshotCacheFile::key(clinic, "doctor-1", dayQuery(1));
    // Each part of the key tells entries apart: the store, the doctor, the query.
    const QStringList others = {
        SnapshotCacheFile::key("vendara@10.0.0.6:5432/clinic", "doctor-1", dayQuery(1)),
        SnapshotCacheFile::key(clinic, "doctor-2", dayQuery(1)),
        SnapshotCacheFile::key(clinic, "doctor-1", dayQuery(2)),
    };
    for (const QString &other : others) {
        EXPECT_NE(other, monday);
    }
    {
        // The first cache lives only inside this block, so the reopen below reads what was written
        // to the file, not what is held in memory.
        auto cache = SnapshotCacheFile::open(path, nullptr);
        ASSERT_TRUE(cache);
        EXPECT_FALSE(cache->load(monday));
        ASSERT_TRUE(cache->save(monday, visits(3, "old")));
        // A second save under the same key replaces the first. After the reopen, only visits(5) is
        // found and entryCount() is 1, not 2.
        ASSERT_TRUE(cache->save(monday, visits(5)));
        for (const QString &other : others) {
            EXPECT_FALSE(cache->load(other));
        }
    }
    // The check runs after the first cache has been destroyed: the file on disk must have mode
    // 0600, readable and writable by its owner only.
    EXPECT_EQ(PrivateFiles::mode(path), 0600);
    auto cache = SnapshotCacheFile::open(path, nullptr);
    ASSERT_TRUE(cache);
    const auto entry = cache->load(monday);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->documents, visits(5));
    // savedAt is stamped when the entry is saved, so it must lie less than a minute before the
    // current UTC time.
    EXPECT_LT(entry->savedAt.secsTo(QDateTime::currentDateTimeUtc()), 60);
    EXPECT_EQ(cache->entryCount(), 1);
}

TEST(SnapshotCacheFile, StaysWithinItsBounds) {
    QTemporaryDir data;
    // Only `entries` (8) is read by name below. The later steps treat the second bound (16 KiB) as
    // the limit for one entry's results and the third (40 KiB) as the limit for all entries
    // together.
    const SnapshotCacheFile::Bounds bounds{8, 16 * 1024, 40 * 1024};
    auto cache = SnapshotCacheFile::open(data.filePath("cache.sqlite"), nullptr, bounds);
    ASSERT_TRUE(cache);
    const QString store = "vendara@host:5432/clinic";
    auto key = [&](const QString &who, int day) {
        return SnapshotCacheFile::key(store, who, dayQuery(day));
    };
    // The newest entries stay.
    for (int day = 0; day < bounds.entries + 3; ++day) {
        // This saves 11 keys, days 0 to 10, into 8 slots. The three oldest (days 0, 1 and 2) are
        // evicted, which is why day 2 is gone while days 3 and 10 remain.
        ASSERT_TRUE(cache->save(key("d", day), visits(1)));
    }
    EXPECT_EQ(cache->entryCount(), bounds.entries);
    EXPECT_FALSE(cache->load(key("d", 2)));
    EXPECT_TRUE(cache->load(key("d", 3)));
    EXPECT_TRUE(cache->load(key("d", bounds.entries + 2)));
    // Saving again makes an entry the newest.
    ASSERT_TRUE(cache->save(key("d", 3), visits(2)));
    // Saving day 3 again made it the newest entry, so this save evicts the entry that is now
    // oldest, day 4, instead of day 3.
    ASSERT_TRUE(cache->save(key("d", 100), visits(1)));
    EXPECT_TRUE(cache->load(key("d", 3)));
    EXPECT_FALSE(cache->load(key("d", 4)));

    // Results too large to keep take their older copy with them.
    ASSERT_TRUE(cache->save(key("d", 1000), visits(2)));
    // Each page holds a 1024-character text field. pages(17) therefore carries at least 17 × 1024
    // characters of text, more than the 16 KiB per-entry bound.
    auto pages = [](int count) {
        std::vector<DocumentSnapshot> documents;
        for (int i = 0; i < count; ++i) {
            documents.emplace_back(QStringLiteral("p%1").arg(i),
                                   Value(Value::Map{{"text", QString(1024, QChar('x'))}}));
        }
        return documents;
    };
    // The oversized save still reports success, but it stores nothing and also drops the visits(2)
    // saved under the same key just before, so the load finds no entry.
    EXPECT_TRUE(cache->save(key("d", 1000), pages(17)));
    EXPECT_FALSE(cache->load(key("d", 1000)));

    // All entries together stay under the bound in bytes: the oldest go first.
    for (int i = 0; i < 5; ++i) {
        // Each pages(10) entry carries over 10 × 1024 characters, so four of them already exceed
        // the 40 KiB total. After five saves the two oldest, big 0 and big 1, have been evicted.
        // The newest entry also keeps its full contents.
        ASSERT_TRUE(cache->save(key("big", i), pages(10)));
    }
    EXPECT_FALSE(cache->load(key("big", 0)));
    EXPECT_FALSE(cache->load(key("big", 1)));
    EXPECT_TRUE(cache->load(key("big", 2)));
    EXPECT_TRUE(cache->load(key("big", 4)));
    EXPECT_EQ(cache->load(key("big", 4))->documents, pages(10));
}

TEST(SnapshotCacheFile, ADamagedFileStartsEmptyInsteadOfStoppingTheTablet) {
    QTemporaryDir data;
    const QString path = data.filePath("listener-cache.sqlite");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Fills the file with 8192 copies of one byte, so open() finds a file it cannot read as a
        // database.
        file.write(QByteArray(8192, '\x5a'));
    }
    QString error;
    // open() must still succeed on the damaged file; `error` is printed only if it fails. The
    // cache then behaves as empty and accepts saves, and the file left behind again has mode 0600.
    auto cache = SnapshotCacheFile::open(path, &error);
    ASSERT_TRUE(cache) << error.toStdString();
    const QString key = SnapshotCacheFile::key("s", "d", dayQuery(1));
    EXPECT_FALSE(cache->load(key));
    EXPECT_TRUE(cache->save(key, visits(2)));
    EXPECT_EQ(cache->load(key)->documents, visits(2));
    EXPECT_EQ(PrivateFiles::mode(path), 0600);
}
