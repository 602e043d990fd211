#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

namespace vendara {

// A file kept up to date with a changing state without slowing the thread that changes it:
// changed() asks for a write, and writes happen at most once per interval (the first change
// after a quiet interval at once, later ones together at the end of it). The bytes are made
// and written on a worker thread, atomically (a temporary file renamed over the old one), so
// a kill at any moment leaves the previous or the new file, never a part of one.
//
// A file has one writer at a time. A new writer of the same path takes the file over: the
// older one first writes what it had due and waits for its worker, then writes and removes
// nothing more. So a state left behind (a screen still going while its successor starts
// again) can never land over what the newer writer does. Writers of one path live on one
// thread.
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
    // A newer writer of the same path took the file over.
    bool isSuperseded() const;

    // The file at `path` as its writer has it now: what is due is written first. For reading
    // it while a writer may still be going.
    static void flushFile(const QString &path);

    struct FileTurn;

private:
    void writeNow();

    QString m_path;
    Snapshot m_snapshot;
    int m_intervalMs;
    bool m_due = false;
    QElapsedTimer m_sinceWrite;
    QTimer m_timer;
    std::shared_ptr<FileTurn> m_turn;
    QThreadPool m_worker;
};

} // namespace vendara
