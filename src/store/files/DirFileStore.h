#pragma once

#include "model/FileStore.h"

#include <QFuture>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace vendara {

// File storage in a local folder (the embedded default). Objects are files written
// atomically; their addresses are file:// URLs. The disk work runs on a worker thread.
class DirFileStore : public FileStore {
    Q_OBJECT
public:
    // The folder is created when missing; nullptr and a one-line `error` when it cannot be.
    static std::unique_ptr<DirFileStore> open(const QString &folder, QString *error);
    ~DirFileStore() override;

    QString backendName() const override { return QStringLiteral("dir"); }
    QString location() const override { return m_folder; }

protected:
    void doUpload(const QString &name, const QByteArray &bytes, const QString &contentType,
                  UploadCompletion completion) override;
    void doDownloadUrl(const QString &name, AddressCompletion completion) override;
    void doDownload(const QString &name, DownloadCompletion completion) override;

private:
    explicit DirFileStore(QString folder);
    // Runs `done` with the result of `work` (started on m_pool), through later().
    template <typename Result>
    void whenDone(QFuture<Result> work, std::function<void(const Result &)> done);

    QString m_folder;
    // One thread, so that operations on one name reach the disk in the order they were made
    // and the last upload of a name is the one that stays.
    QThreadPool m_pool;
};

} // namespace vendara
