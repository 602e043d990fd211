// A file kept up to date with a changing state: many changes make few writes, the file ends
// with the last state, the bytes are made off the calling thread, removal wins over a write
// that was due, and what is due is written when the writer goes.
#include "platform/CoalescedFileWriter.h"
#include "ScreenTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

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
