#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace vendara {

// A file kept up to date with a changing state without slowing the thread that changes it:
// changed() asks for a write, and writes happen at most once per interval (the first change
// after a quiet interval at once, later ones together at the end of it). The bytes are made
// and written on a worker thread, atomically (a temporary file renamed over the old one), so
// a kill at any moment leaves the previous or the new file, never a part of one.
class CoalescedFileWriter : public QObject {
    Q_OBJECT
public:
    // Makes the bytes; runs on the worker thread, so it must own what it reads.
    using Encoder = std::function<QByteArray()>;
    // Called on the owner's thread when a write is due: the state as it is now.
    using Snapshot = std::function<Encoder()>;

    CoalescedFileWriter(QString path, Snapshot snapshot, int intervalMs = 1000,
                        QObject *parent = nullptr);
    // Writes what is still due, and waits for the worker.
    ~CoalescedFileWriter() override;

    QString path() const { return m_path; }
    void changed();
    // Removes the file, after any write in progress, and drops what was due; a later change
    // writes it again.
    void remove();
    // Writes what is due now and waits until the file is on disk.
    void flush();

private:
    void writeNow();

    QString m_path;
    Snapshot m_snapshot;
    int m_intervalMs;
    bool m_due = false;
    QElapsedTimer m_sinceWrite;
    QTimer m_timer;
    QThreadPool m_worker;
};

} // namespace vendara
