#pragma once

#include "PatientHistory.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace vendara {

class FileStore;

// Opens a filed case sheet in the system's PDF viewer. A sheet in folder storage opens where
// it is. Any other (WebDAV) is fetched through the clinic's file storage into an owner-only
// file of `folder` first: the viewer has none of the storage's credentials, and an address
// with the password in it would leak into the viewer's arguments and history. Fetching also
// finds a sheet that still waits in the upload queue. Failures write one console line.
class CaseSheetViewer : public QObject {
    Q_OBJECT
public:
    // Hands a local file to the viewer; the system's (QDesktopServices) unless replaced.
    using Opener = std::function<bool(const QUrl &file)>;
    CaseSheetViewer(FileStore &files, QString folder, Opener opener = {},
                    QObject *parent = nullptr);

    // `done` gets the local file handed to the viewer, or the reason it was not.
    using Done = std::function<void(const QUrl *opened, const QString *error)>;
    void open(const FiledCaseSheet &sheet, Done done = {});

private:
    FileStore &m_files;
    QString m_folder;
    Opener m_opener;
};

} // namespace vendara
