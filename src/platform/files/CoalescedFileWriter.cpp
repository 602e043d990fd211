/*
 * Keeps one shared FileTurn per absolute path, holding the writer that owns the file now. A new
 * writer flushes the older one and then takes the turn. changed() coalesces requests with a
 * single-shot timer, and writeNow() takes a snapshot on the owner's thread and queues the encoding
 * and the atomic write on a one-thread pool.
 */
#include "platform/files/CoalescedFileWriter.h"

#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace vendara {

// Which writer has a path now.
struct CoalescedFileWriter::FileTurn {
    CoalescedFileWriter *writer = nullptr;
};

namespace {

// Writers live on one thread, so the paths' turns need no lock.
QHash<QString, std::weak_ptr<CoalescedFileWriter::FileTurn>> &turns() {
    // The registry holds weak pointers, so an entry lasts only while some writer of that path
    // holds its turn.
    static QHash<QString, std::weak_ptr<CoalescedFileWriter::FileTurn>> registry;
    return registry;
}

// "a.json" and "./a.json" give the same key, so both share one turn.
QString turnKey(const QString &path) {
    return QFileInfo(path).absoluteFilePath();
}

std::shared_ptr<CoalescedFileWriter::FileTurn> turnFor(const QString &path) {
    auto &registry = turns();
    // Entries whose writers are all gone are pruned on every lookup, which keeps the registry
    // small.
    for (auto it = registry.begin(); it != registry.end();) {
        it = it.value().expired() ? registry.erase(it) : std::next(it);
    }
    std::shared_ptr<CoalescedFileWriter::FileTurn> turn = registry.value(turnKey(path)).lock();
    if (!turn) {
        turn = std::make_shared<CoalescedFileWriter::FileTurn>();
        registry.insert(turnKey(path), turn);
    }
    return turn;
}

} // namespace

CoalescedFileWriter::CoalescedFileWriter(QString path, Snapshot snapshot, int intervalMs,
                                         QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_snapshot(std::move(snapshot))
    , m_intervalMs(intervalMs)
    , m_turn(turnFor(m_path)) {
    if (CoalescedFileWriter *older = m_turn->writer) {
        // Its state lands before anything of this writer's, and nothing of it after.
        older->flush();
    }
    m_turn->writer = this;
    // With one thread, writes and removals run in the order they were queued.
    m_worker.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CoalescedFileWriter::writeNow);
}

CoalescedFileWriter::~CoalescedFileWriter() {
    // Writes what is still due before waiting. Otherwise a pending change would be lost.
    if (m_due) {
        writeNow();
    }
    m_worker.waitForDone();
    // Leaves the turn alone when a newer writer holds it.
    if (m_turn->writer == this) {
        m_turn->writer = nullptr;
    }
}

bool CoalescedFileWriter::isSuperseded() const {
    return m_turn->writer != this;
}

void CoalescedFileWriter::flushFile(const QString &path) {
    const auto turn = turns().value(turnKey(path)).lock();
    if (turn && turn->writer) {
        turn->writer->flush();
    }
}

void CoalescedFileWriter::changed() {
    if (isSuperseded()) {
        return;
    }
    m_due = true;
    if (m_timer.isActive()) {
        return;
    }
    // With no write yet, this counts as a full interval, so the first change writes at once. With
    // a 1000 ms interval and a write 300 ms ago, the timer is set for 700 ms.
    const qint64 since = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : m_intervalMs;
    if (since >= m_intervalMs) {
        writeNow();
    } else {
        m_timer.start(int(m_intervalMs - since));
    }
}

void CoalescedFileWriter::writeNow() {
    m_timer.stop();
    if (!m_due) {
        return;
    }
    // Cleared before the superseded check, so a superseded writer's destructor does not try again.
    m_due = false;
    if (isSuperseded()) {
        return;
    }
    m_sinceWrite.start();
    // The snapshot runs here, on the owner's thread, and only the returned encoder crosses to the
    // worker.
    Encoder encode = m_snapshot();
    m_worker.start([path = m_path, encode = std::move(encode)] {
        const QByteArray bytes = encode();
        // Owner-only and atomic: a draft holds a patient's consultation.
        QString why;
        if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath(), &why) ||
            !PrivateFiles::writeFile(path, bytes, &why)) {
            Console::line(QStringLiteral("Error : ") + why);
        }
    });
}

void CoalescedFileWriter::remove() {
    m_due = false;
    m_timer.stop();
    if (isSuperseded()) {
        return;
    }
    // Queued behind any write already running, so the removal cannot be overwritten by it.
    m_worker.start([path = m_path] { QFile::remove(path); });
}

void CoalescedFileWriter::flush() {
    writeNow();
    m_worker.waitForDone();
}

} // namespace vendara
