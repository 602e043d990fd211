// A file kept up to date with a changing state: many changes make few writes, the file ends
// with the last state, the bytes are made off the calling thread, removal wins over a write
// that was due, what is due is written when the writer goes, and a writer taken over by a
// newer one of the same file writes nothing more.
#include "platform/files/CoalescedFileWriter.h"
#include "ScreenTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vendara;
using namespace vendara::test;

namespace {

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

struct Counted {
    int state = 0;
    std::atomic<int> encoded{0};
    std::atomic<bool> offThread{true};
    CoalescedFileWriter::Snapshot snapshot() {
        return [this] {
            return [this, state = state] {
                offThread = offThread && QThread::currentThread() != qApp->thread();
                ++encoded;
                return QByteArray::number(state);
            };
        };
    }
};

} // namespace

TEST(CoalescedFileWriter, ManyChangesMakeAtMostOneWritePerIntervalEndingWithTheLastState) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/state.bin"));
    Counted counted;
    QElapsedTimer clock;
    clock.start();
    QList<qint64> snapshots; // when each write took the state, on the owner's thread
    CoalescedFileWriter writer(
        path,
        [&] {
            snapshots << clock.elapsed();
            return counted.snapshot()();
        },
        1000);
    // A burst of changes: the first is written at once, the rest once, a second later.
    for (int i = 1; i <= 200; ++i) {
        counted.state = i;
        writer.changed();
    }
    ASSERT_TRUE(waitUntil([&] { return contents(path) == "200"; }, 5000));
    EXPECT_EQ(counted.encoded, 2);
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_GE(snapshots[1] - snapshots[0], 900) << "the second write waited for the interval";
    EXPECT_TRUE(counted.offThread);
    // No change, no write.
    settle(300);
    EXPECT_EQ(counted.encoded, 2);
    // No temporary files left beside it.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files),
              QStringList{QStringLiteral("state.bin")});
}

TEST(CoalescedFileWriter, RemoveDropsTheDueWriteAndTheWriterGoingWritesWhatIsDue) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.bin"));
    Counted counted;
    {
        CoalescedFileWriter writer(path, counted.snapshot(), 10000);
        counted.state = 1;
        writer.changed();
        counted.state = 2;
        writer.changed(); // due in ten seconds
        writer.remove();
        writer.flush();
        EXPECT_FALSE(QFile::exists(path));
        counted.state = 3;
        writer.changed(); // removal is not the end: a later change writes again
        writer.flush();
        EXPECT_EQ(contents(path), "3");
        counted.state = 4;
        writer.changed(); // due later; the writer goes first
    }
    EXPECT_EQ(contents(path), "4");
}

TEST(CoalescedFileWriter, ANewerWriterOfTheFileTakesItOverAndTheOlderWritesNothingMore) {
    // A consultation started again while the earlier one's screens are still going: the new
    // writer removes the file; the old one's due write, later changes and last write on
    // going must not bring the old state back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.bin"));
    Counted older, newer;
    auto old = std::make_unique<CoalescedFileWriter>(path, older.snapshot(), 10000);
    older.state = 1;
    old->changed();
    old->flush();
    ASSERT_EQ(contents(path), "1");
    older.state = 2;
    old->changed(); // due in ten seconds
    // Read while the older writer is going, the file has what it had due.
    CoalescedFileWriter::flushFile(path);
    EXPECT_EQ(contents(path), "2");
    older.state = 3;
    old->changed(); // due again

    CoalescedFileWriter writer(path, newer.snapshot(), 10000);
    EXPECT_TRUE(old->isSuperseded());
    EXPECT_FALSE(writer.isSuperseded());
    EXPECT_EQ(contents(path), "3") << "the older writer's due state lands before the newer's";
    writer.remove();
    writer.flush();
    ASSERT_FALSE(QFile::exists(path));
    older.state = 4;
    old->changed();
    old->flush();
    EXPECT_FALSE(QFile::exists(path)) << "the older writer brought its state back";
    older.state = 5;
    old->changed();
    old.reset();
    EXPECT_FALSE(QFile::exists(path)) << "the older writer wrote on going";
    EXPECT_EQ(older.encoded, 3);

    newer.state = 7;
    writer.changed();
    writer.flush();
    EXPECT_EQ(contents(path), "7");
}

TEST(CoalescedFileWriter, AWriteTheOlderWriterHadUnderWayLandsBeforeTheNewerRemoval) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.bin"));
    int state = 1;
    std::atomic<bool> hold{false};
    std::atomic<bool> encoding{false};
    QSemaphore release;
    CoalescedFileWriter old(
        path,
        [&] {
            return [&, value = state] {
                if (hold) {
                    encoding = true;
                    release.acquire();
                }
                return QByteArray::number(value);
            };
        },
        0);
    old.changed();
    old.flush();
    ASSERT_EQ(contents(path), "1");
    // The next write is being made on the older writer's worker when the newer one comes and
    // removes the file. The write is let go once the removal is done, or after a while if
    // the newer writer waits for it.
    hold = true;
    state = 2;
    old.changed();
    ASSERT_TRUE(waitUntil([&] { return encoding.load(); }));
    std::atomic<bool> removed{false};
    std::thread releaser([&] {
        QDeadlineTimer patience(300);
        while (!removed && !patience.hasExpired()) {
            QThread::msleep(5);
        }
        release.release();
    });
    {
        Counted newer;
        CoalescedFileWriter writer(path, newer.snapshot(), 0);
        writer.remove();
        writer.flush();
        removed = true;
        releaser.join();
        old.flush();
    }
    EXPECT_FALSE(QFile::exists(path)) << "the write under way landed after the removal";
}
