/*
 * Opens a filed case sheet directly when its address is an existing local file, or else downloads
 * it into the copy folder and then hands that local copy to the opener. Each outcome goes to
 * `done`, except when the viewer is destroyed before the download returns. Old copies are pruned
 * at construction and after each written download, sparing the file just written.
 */
#include "timeline/CaseSheetViewer.h"

#include "model/FileStore.h"
#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace vendara {

CaseSheetViewer::CaseSheetViewer(FileStore &files, QString folder, Opener opener, Keep keep,
                                 QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_folder(std::move(folder))
    , m_opener(opener ? std::move(opener)
                      : Opener([](const QUrl &file) { return QDesktopServices::openUrl(file); }))
    , m_keep(keep) {
    // Copies left by earlier runs.
    removeOldCopies();
}

void CaseSheetViewer::removeOldCopies(const QString &newest) const {
    const QDir folder(m_folder);
    if (m_folder.isEmpty() || !folder.exists()) {
        return;
    }
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-m_keep.age.count());
    const QString spared = newest.isEmpty() ? QString() : QFileInfo(newest).absoluteFilePath();
    // The spared file takes one of the `copies` places, so with 16 allowed only 15 others stay.
    int kept = spared.isEmpty() ? 0 : 1;
    // Newest first.
    for (const QFileInfo &copy : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Time)) {
        if (copy.absoluteFilePath() == spared) {
            continue;
        }
        // A copy stays only while it is under the count and no older than `age`. The list runs
        // newest first, so once the count is reached every later copy is removed.
        if (kept < m_keep.copies && copy.lastModified().toUTC() >= oldest) {
            ++kept;
            continue;
        }
        if (!QFile::remove(copy.absoluteFilePath())) {
            Console::line(QStringLiteral("Error : an opened case sheet cannot be removed: ") +
                          copy.absoluteFilePath());
        }
    }
}

void CaseSheetViewer::open(const FiledCaseSheet &sheet, Done done) {
    if (!done) {
        // An empty callback becomes a no-op, so every path below can call it unchecked.
        done = [](const QUrl *, const QString *) {};
    }
    const auto fail = [done](const QString &why) {
        Console::line(QStringLiteral("Error : the case sheet cannot be opened: ") + why);
        done(nullptr, &why);
    };
    const auto show = [this, done, fail](const QUrl &file) {
        if (!m_opener(file)) {
            fail(QStringLiteral("no PDF viewer took %1").arg(file.toLocalFile()));
            return;
        }
        done(&file, nullptr);
    };
    // An address that already names an existing local file is shown where it is, without copying.
    if (sheet.address.isLocalFile() && QFileInfo(sheet.address.toLocalFile()).isFile()) {
        show(sheet.address);
        return;
    }
    const QString name = sheet.address.fileName(QUrl::FullyDecoded);
    // The decoded file name becomes a path in the folder, so it must first pass the store's name
    // check. The refusal reason is reported as the failure.
    if (auto refused = FileStore::checkName(name)) {
        fail(*refused);
        return;
    }
    QString why;
    if (!PrivateFiles::makeFolder(m_folder, &why)) {
        fail(why);
        return;
    }
    const QString path = QDir(m_folder).filePath(name);
    // The download may finish after the viewer is gone. The guard stops the callback there, which
    // also keeps `show` from using a dead `this`.
    QPointer<CaseSheetViewer> self(this);
    m_files.download(m_files.child(name), [self, path, show, fail](const QByteArray *bytes,
                                                                   const FileError *error) {
        if (!self) {
            return;
        }
        if (!bytes) {
            fail(error ? error->description : QStringLiteral("the storage gave nothing"));
            return;
        }
        QString why;
        if (!PrivateFiles::writeFile(path, *bytes, &why)) {
            fail(why);
            return;
        }
        // Pruning runs after the write, so the new copy is the newest and is spared.
        self->removeOldCopies(path);
        show(QUrl::fromLocalFile(path));
    });
}

} // namespace vendara
