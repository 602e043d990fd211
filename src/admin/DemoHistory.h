#pragma once

#include "admin/DemoClinic.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <vector>

namespace vendara {

class FileStore;

// A file the demo clinic puts into file storage.
struct DemoFile {
    QString name; // object name at the storage root
    QByteArray bytes;
    QString contentType;
};

// An earlier visit of one of today's demo patients, with what was filed for it: a case sheet
// (a small real PDF) and hand-written progress notes (PNG), as the application files them.
struct DemoEarlierVisit {
    DemoDocument appointment;
    std::optional<DemoFile> caseSheet;
    struct Note {
        DemoFile file;
        QDateTime time;
        double scale = 2; // pixels per point
    };
    std::vector<Note> progressNotes;

    // The files of the visit.
    std::vector<const DemoFile *> files() const;
    // Writes the addresses the storage gave (by object name) into the appointment:
    // "case_sheet_url" and one "progress_notes" entry per note, signed by `doctor`.
    void link(const std::map<QString, QUrl> &addresses, const QString &doctor);
};

// The demo clinic's history: some of today's patients came before.
class DemoHistory {
public:
    // Earlier visits of patients of `today` (DemoClinic::appointments), weeks before `now`,
    // within the clinic's hours; their "last_visit_date" in `today` is set to match. The case
    // sheets lay out text: a QGuiApplication must exist.
    static std::vector<DemoEarlierVisit> earlierVisits(std::vector<DemoDocument> &today,
                                                       const QDateTime &now);

    // Puts every file of `visits` into `files` (waiting for each) and links the stored
    // addresses into their appointments, the notes signed by `doctor`. At the first file that
    // cannot be stored it stops: false and `error`, and only the files stored are linked.
    static bool fileAll(FileStore &files, std::vector<DemoEarlierVisit> &visits,
                        const QString &doctor, QString *error);

    // A one-page A4 case sheet of an appointment: the clinic's heading, the patient, the
    // complaint, the diagnoses, the advice and the doctor's name, drawn by the app's PDF writer
    // with DejaVu Sans embedded. Lays out text, so it needs a QGuiApplication.
    static QByteArray caseSheetPdf(const Value::Map &appointment, const QString &doctorName);
    // Handwriting-like ink on a transparent picture `lines` lines high, 1000 points wide at
    // scale 2; the same seed draws the same note.
    static QByteArray handwritingPng(int seed, int lines);
};

} // namespace vendara
