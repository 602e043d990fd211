#pragma once

#include "model/FileStore.h"
#include "model/TimelineRecords.h"
#include "model/Value.h"
#include "timeline/PatientHistory.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vendara {

class DocumentStore;

// Keeps the progress notes the doctor writes: the PNG (made on a worker thread, so saving
// never holds up the screen) goes into file storage, then an entry (address, time, doctor) is
// added to the appointment's "progress_notes" by array union. The upload carries that entry
// as its link, so an upload queue that stores the file after a restart writes the entry too.
// A note that cannot be kept yet waits here, in order, and goes with the next save that works
// (or the next timeline that opens); each failure writes one console line. One archive serves
// the whole application, so a waiting note outlives the screen it was written on; when the
// archive goes, what still waits is handed to the file storage with its link.
class ProgressNoteArchive : public QObject {
    Q_OBJECT
public:
    ProgressNoteArchive(DocumentStore &documents, FileStore &files, QObject *parent = nullptr);
    ~ProgressNoteArchive() override;

    // The storage name of a note: the appointment identifier made safe for a file name, and
    // the time in UTC to the millisecond.
    static QString objectName(const QString &appointmentId, const QDateTime &time);

    // The PNG kept for a picture (an empty note is a 1 x 1 transparent picture).
    static QByteArray png(const QImage &picture);

    // Keeps `picture` as a note of the appointment written at `time`; `entry` (the row that
    // shows it) learns its address once it is stored. Returns at once: the PNG is made on a
    // worker thread.
    void keep(const QString &appointmentId, const QString &patientId, const QString &doctor,
              const QImage &picture, const QDateTime &time, const caseHistoryObjetRef &entry);
    // Tries the waiting notes again.
    void retry();
    int waitingCount() const { return int(m_waiting.size()); }
    // Waiting notes of one patient, oldest first.
    std::vector<caseHistoryObjetRef> waitingNotesOf(const QString &patientId) const;

    // The kept notes of every appointment of the patient, oldest first; `error` is set (and
    // the list empty) when the store cannot be read.
    using NotesCompletion =
        std::function<void(const std::vector<KeptProgressNote> &notes, const QString *error)>;
    void notesOfPatient(const QString &patientId, NotesCompletion completion);
    // Everything the store holds of the patient's appointments.
    void historyOfPatient(const QString &patientId, PatientHistory::Completion completion);
    // The picture of a kept note, or a null image and the reason.
    void picture(const QString &objectName, double scale,
                 std::function<void(const QImage &picture, const QString *error)> completion);

private:
    struct Waiting {
        QString appointmentId;
        QString patientId;
        QString doctor;
        // Filled by the worker; read here only once `encoded` (or after the workers are done).
        std::shared_ptr<QByteArray> png;
        bool encoded = false;
        double scale = 1;
        QDateTime time;
        QString objectName;
        bool handed = false;        // the file storage has it, with its link
        std::optional<QUrl> stored; // in file storage, not yet listed in the appointment
        caseHistoryObjetRef entry;
    };
    void flush();
    void failed(const QString &why);
    void encoded(const std::shared_ptr<QByteArray> &png);
    // The entry listed with the appointment, without its address.
    static Value::Map entryOf(const Waiting &note);
    static FileLink linkOf(const Waiting &note);

    DocumentStore &m_documents;
    FileStore &m_files;
    std::deque<Waiting> m_waiting;
    bool m_busy = false;
    // One worker: notes are encoded in the order they were saved.
    QThreadPool m_encoder;
};

} // namespace vendara
