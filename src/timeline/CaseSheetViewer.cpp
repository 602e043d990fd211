#include "CaseSheetViewer.h"

#include "model/FileStore.h"
#include "platform/Console.h"
#include "platform/PrivateFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace vendara {

CaseSheetViewer::CaseSheetViewer(FileStore &files, QString folder, Opener opener, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_folder(std::move(folder))
    , m_opener(opener ? std::move(opener)
                      : Opener([](const QUrl &file) { return QDesktopServices::openUrl(file); })) {}

void CaseSheetViewer::open(const FiledCaseSheet &sheet, Done done) {
    if (!done) {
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
    if (sheet.address.isLocalFile() && QFileInfo(sheet.address.toLocalFile()).isFile()) {
        show(sheet.address);
        return;
    }
    const QString name = sheet.address.fileName(QUrl::FullyDecoded);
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
        show(QUrl::fromLocalFile(path));
    });
}

} // namespace vendara
