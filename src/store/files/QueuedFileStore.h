#pragma once

#include "model/FileStore.h"

#include <QLockFile>
#include <QPointer>
#include <QThreadPool>

#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace vendara {

class DocumentStore;

// File storage that never loses an upload: every upload is kept in the upload queue (one
// file per object in a folder of the data folder, written atomically on a worker thread)
// until the storage behind it has it. An upload that fails is tried again with a growing
// pause (1 s doubling up to a minute; at once for all when any upload gets through), and its
// completion is called only when the object is stored; only an upload the storage can never
// take (a refused name or type) fails. The queue is resumed when the store opens, so an
// upload outlives a restart; the link of an upload resumed that way is written into the
// document store given here. Reads go to the storage; a download of an object still waiting
// gets the waiting bytes.
class QueuedFileStore : public FileStore {
    Q_OBJECT
public:
    struct Retry {
        int firstDelayMs = 1000;
        int maxDelayMs = 60000;
    };

    // `links` may be null: then a link resumed from an earlier run waits in the queue.
    QueuedFileStore(std::unique_ptr<FileStore> storage, const QString &queueFolder,
                    DocumentStore *links, Retry retry);
    QueuedFileStore(std::unique_ptr<FileStore> storage, const QString &queueFolder,
                    DocumentStore *links = nullptr)
        : QueuedFileStore(std::move(storage), queueFolder, links, Retry()) {}
    ~QueuedFileStore() override;

    QString backendName() const override { return m_storage->backendName(); }
    QString location() const override { return m_storage->location(); }
    QString queueFolder() const { return m_folder; }

    // Objects waiting to be stored (or whose link waits to be written).
    QStringList waitingObjects() const;
    // Tries every waiting upload now.
    void retryNow();
    // Waits until the queue's files on disk are up to date (for tests and shutdown).
    void waitForDisk();

Q_SIGNALS:
    void waitingChanged(int count);

protected:
    void doUpload(const QString &name, const QByteArray &bytes, const QString &contentType,
                  UploadCompletion completion) override;
    void doUploadLinked(const QString &name, const QByteArray &bytes, const QString &contentType,
                        std::optional<FileLink> link, UploadCompletion completion) override;
    void doDownloadUrl(const QString &name, AddressCompletion completion) override;
    void doDownload(const QString &name, DownloadCompletion completion) override;

private:
    struct Entry {
        QByteArray bytes;
        QString contentType;
        std::optional<FileLink> link;
        std::vector<UploadCompletion> completions;
        // Bumped by every new upload of the name; an attempt of an older one does not count.
        quint64 version = 0;
        bool inFlight = false;
        int failures = 0;
        QTimer *retry = nullptr;
    };

    void resume();
    void attempt(const QString &name);
    void attempted(const QString &name, quint64 version, const FileMetadata *stored,
                   const FileError *error);
    void writeLink(const QString &name, const FileLink &link);
    void retryLater(const QString &name, const QString &why);
    void persist(const QString &name, const Entry &entry);
    void unpersist(const QString &name);
    QString pathOf(const QString &name) const;

    std::unique_ptr<FileStore> m_storage;
    QString m_folder;
    QPointer<DocumentStore> m_links;
    Retry m_retry;
    std::unique_ptr<QLockFile> m_lock;
    std::map<QString, Entry> m_entries;
    // One thread: the queue's files change in the order the uploads were made.
    QThreadPool m_disk;
};

} // namespace vendara
