/*
 * Turns a stream of change notices into at most one file write per interval. changed() writes at
 * once if the interval has passed since the last write. Otherwise it arms a single-shot timer for
 * the rest of the interval. writeNow() takes the snapshot on the calling thread and runs its
 * encoder and the file write on a one-thread pool, so writes and removals run one at a time.
 */
#include "CoalescedFileWriter.h"

#include "Console.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vendara {

CoalescedFileWriter::CoalescedFileWriter(QString path, Snapshot snapshot, int intervalMs,
                                         QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_snapshot(std::move(snapshot))
    , m_intervalMs(intervalMs) {
    m_worker.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CoalescedFileWriter::writeNow);
}

CoalescedFileWriter::~CoalescedFileWriter() {
    // A pending change is written before waiting, so destroying the writer loses no change.
    if (m_due) {
        writeNow();
    }
    m_worker.waitForDone();
}

void CoalescedFileWriter::changed() {
    m_due = true;
    // A running timer will write this change too when it fires.
    if (m_timer.isActive()) {
        return;
    }
    // A writer that has never written counts as a full interval elapsed, so the first change
    // writes at once. For example, with a 1000 ms interval and the last write 300 ms ago, the
    // timer waits 700 ms.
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
    m_due = false;
    m_sinceWrite.start();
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
    // Dropping the pending change keeps a later timer or flush from writing the file back after
    // its removal.
    m_due = false;
    m_timer.stop();
    m_worker.start([path = m_path] { QFile::remove(path); });
}

void CoalescedFileWriter::flush() {
    writeNow();
    m_worker.waitForDone();
}

} // namespace vendara
