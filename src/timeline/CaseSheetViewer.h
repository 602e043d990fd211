#pragma once

#include "timeline/PatientHistory.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace vendara {

class FileStore;

// How many fetched copies stay, and for how long (see CaseSheetViewer).
struct CaseSheetCopyLimits {
    int copies = 16;
    std::chrono::seconds age = std::chrono::hours(12);
};

// Opens a filed case sheet in the system's PDF viewer. A sheet in folder storage opens where
// it is. Any other (WebDAV) is fetched through the clinic's file storage into an owner-only
// file of `folder` first: the viewer has none of the storage's credentials, and an address
// with the password in it would leak into the viewer's arguments and history. Fetching also
// finds a sheet that still waits in the upload queue. Failures write one console line.
//
// The viewer runs on its own and says nothing when it closes, and the doctor may print from it
// later, so fetched copies stay while they are recent: when the viewer is made and after each
// fetch, copies beyond the newest `Keep::copies`, or older than `Keep::age`, are removed.
class CaseSheetViewer : public QObject {
    Q_OBJECT
public:
    // Hands a local file to the viewer; the system's (QDesktopServices) unless replaced.
    using Opener = std::function<bool(const QUrl &file)>;
    using Keep = CaseSheetCopyLimits;
    CaseSheetViewer(FileStore &files, QString folder, Opener opener = {}, Keep keep = {},
                    QObject *parent = nullptr);

    // `done` gets the local file handed to the viewer, or the reason it was not.
    using Done = std::function<void(const QUrl *opened, const QString *error)>;
    void open(const FiledCaseSheet &sheet, Done done = {});

private:
    // Removes the fetched copies past the bound, never `newest`.
    void removeOldCopies(const QString &newest = {}) const;

    FileStore &m_files;
    QString m_folder;
    Opener m_opener;
    Keep m_keep;
};

} // namespace vendara
