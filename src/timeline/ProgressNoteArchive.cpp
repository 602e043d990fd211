/*
 * Stores hand-written progress notes and reads them back. keep() queues a Waiting record and
 * encodes its PNG on the one-thread pool; the worker's result returns to the archive's thread
 * through a queued call to encoded(), which calls flush(). flush() handles only the front note, in
 * two steps: an upload to file storage that records the download URL in `stored`, then an
 * array-union update of the appointment's progress_notes. m_busy allows one request at a time, and
 * each success pops or advances the note and calls flush() again. A failure leaves the note at the
 * front until retry() or the next encoded note calls flush().
 */
#include "timeline/ProgressNoteArchive.h"

#include "model/DocumentStore.h"
#include "model/FileStore.h"
#include "platform/base/Console.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPointer>

namespace vendara {

namespace {

// Both linkOf and flush's direct update use these two names, so both paths point at the same
// document field.
const QString Appointments = QStringLiteral("appointments");
const QString ProgressNotes = QStringLiteral("progress_notes");

// Tested on each byte of the UTF-8 form, so any byte of a multi-byte character fails every range
// and is escaped.
bool safeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

ProgressNoteArchive::ProgressNoteArchive(DocumentStore &documents, FileStore &files,
                                         QObject *parent)
    : QObject(parent)
    , m_documents(documents)
    , m_files(files) {
    // One thread runs the encodes in queue order, so the front note, which flush waits for, is
    // encoded first.
    m_encoder.setMaxThreadCount(1);
}

// waitForDone fills every png buffer before the loop reads it, even for notes whose `encoded` flag
// was never set.
ProgressNoteArchive::~ProgressNoteArchive() {
    // Notes still being encoded are finished first: the doctor saved them.
    m_encoder.waitForDone();
    for (Waiting &note : m_waiting) {
        const QString time = note.time.toUTC().toString(Qt::ISODate);
        // A note with no appointment has nowhere to be filed, so it is dropped without a line.
        if (note.appointmentId.isEmpty()) {
            continue;
        }
        // The file is already in storage; only a line naming it is written, and no further write
        // is attempted.
        if (note.stored) {
            Console::line(QStringLiteral("Error : the progress note of appointment %1 written at "
                                         "%2 is stored as %3 but was never listed with its "
                                         "appointment")
                              .arg(note.appointmentId, time, note.objectName));
            continue;
        }
        // A handed note already sits with the file storage, and uploading it again would send the
        // file twice.
        if (!note.handed) {
            // The application's file storage keeps it in its upload queue, link and all, and
            // files it after the restart.
            m_files.upload(m_files.child(note.objectName), *note.png, QStringLiteral("image/png"),
                           {}, linkOf(note));
        }
        Console::line(QStringLiteral("Error : the progress note of appointment %1 written at %2 "
                                     "is not stored yet; it is left with the file storage")
                          .arg(note.appointmentId, time));
    }
}

QString ProgressNoteArchive::objectName(const QString &appointmentId, const QDateTime &time) {
    // Letters, digits, "-" and "_" stay; every other byte becomes "~" and two hex digits, so
    // different identifiers never share a name and none can leave the storage root.
    QString safe;
    // Escaping works on bytes, so "é" becomes "~C3~A9" and "a/b" becomes "a~2Fb".
    for (const char c : appointmentId.toUtf8()) {
        if (safeChar(c)) {
            safe += QLatin1Char(c);
        } else {
            // The uchar cast turns a high byte into two hex digits instead of a negative number,
            // and the '0' padding keeps a byte such as 0x0A as "~0A".
            safe += QStringLiteral("~%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    // A long name keeps its first 80 characters plus "~" and 32 hex digits of the SHA-256 of the
    // whole identifier, 113 in all, so long identifiers with a shared start still differ.
    if (safe.size() > 120) {
        safe = safe.left(80) + QLatin1Char('~') +
               QString::fromLatin1(
                   QCryptographicHash::hash(appointmentId.toUtf8(), QCryptographicHash::Sha256)
                       .toHex()
                       .left(32));
    }
    if (safe.isEmpty()) {
        safe = QStringLiteral("unbooked");
    }
    // Notes of one appointment saved in the same UTC millisecond get the same name.
    return safe + QStringLiteral("-progress-note-") +
           time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")) + QStringLiteral(".png");
}

QByteArray ProgressNoteArchive::png(const QImage &picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty note is still a note the doctor saved: a 1 x 1 transparent picture stands in.
    QImage image = picture.isNull() ? QImage(1, 1, QImage::Format_ARGB32_Premultiplied) : picture;
    if (picture.isNull()) {
        image.fill(Qt::transparent);
    }
    // zlib's fastest level (Qt maps quality 80 to 1): ink on a clear page packs almost as
    // well as at the slowest level, at a fraction of the time.
    image.save(&buffer, "PNG", 80);
    return bytes;
}

void ProgressNoteArchive::keep(const QString &appointmentId, const QString &patientId,
                               const QString &doctor, const QImage &picture, const QDateTime &time,
                               const caseHistoryObjetRef &entry) {
    // The ratio goes into the listed entry, so picture() can give the downloaded PNG back its
    // on-screen size.
    const double scale = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    auto png = std::make_shared<QByteArray>();
    // The note starts unencoded, unhanded and unstored; its png stays empty until the worker fills
    // it.
    m_waiting.push_back({appointmentId, patientId, doctor, png, false, scale, time,
                         objectName(appointmentId, time), false, std::nullopt, entry});
    // The picture is shared, not copied: the screen only reads it from now on.
    m_encoder.start([this, png, picture] {
        *png = ProgressNoteArchive::png(picture);
        // The queued call runs encoded() on the archive's thread, so m_waiting is read and changed
        // only there.
        QMetaObject::invokeMethod(
            this, [this, png] { encoded(png); }, Qt::QueuedConnection);
    });
}

// Notes are matched by buffer pointer, and each keep() makes a new buffer, so only one note
// matches.
void ProgressNoteArchive::encoded(const std::shared_ptr<QByteArray> &png) {
    for (Waiting &note : m_waiting) {
        if (note.png == png) {
            note.encoded = true;
        }
    }
    // If an earlier note is still unencoded, flush returns at once and this note waits behind it.
    flush();
}

Value::Map ProgressNoteArchive::entryOf(const Waiting &note) {
    return {{QStringLiteral("name"), note.objectName},
            {QStringLiteral("time"), Timestamp::fromDateTime(note.time)},
            {QStringLiteral("doctor"), note.doctor},
            {QStringLiteral("scale"), note.scale}};
}

FileLink ProgressNoteArchive::linkOf(const Waiting &note) {
    return {Appointments, note.appointmentId,    ProgressNotes,
            {},           QStringLiteral("url"), entryOf(note)};
}

void ProgressNoteArchive::retry() {
    flush();
}

// m_waiting is kept in save order, so the result is oldest first; notes with a null entry are
// skipped.
std::vector<caseHistoryObjetRef>
ProgressNoteArchive::waitingNotesOf(const QString &patientId) const {
    std::vector<caseHistoryObjetRef> notes;
    for (const Waiting &note : m_waiting) {
        if (note.patientId == patientId && note.entry) {
            notes.push_back(note.entry);
        }
    }
    return notes;
}

// Clearing m_busy lets a later flush try the same front note again; nothing here schedules that
// retry.
void ProgressNoteArchive::failed(const QString &why) {
    m_busy = false;
    Console::line(QStringLiteral("Error : ") + why);
}

void ProgressNoteArchive::flush() {
    // A flush that arrives while a request is out (for example, from a later note's encode)
    // returns here, and the request's callback calls flush again.
    if (m_busy || m_waiting.empty()) {
        return;
    }
    Waiting &note = m_waiting.front();
    // The queue is strict: a later note that is already encoded still waits for the front one.
    if (!note.encoded) {
        return; // goes when its PNG is made
    }
    m_busy = true;
    // The callbacks check this pointer, so a reply that arrives after the archive is gone changes
    // nothing.
    QPointer<ProgressNoteArchive> self(this);
    if (note.appointmentId.isEmpty()) {
        // Nothing to file it under: it stays on the page for this visit only.
        Waiting unfiled = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_busy = false;
        Console::line(QStringLiteral("Error : the progress note written at %1 has no appointment "
                                     "to be kept with; it shows until the timeline closes")
                          .arg(unfiled.time.toUTC().toString(Qt::ISODate)));
        // Moves on to the next note; the recursion goes only as deep as the run of unfiled notes
        // at the front.
        flush();
        return;
    }
    if (!note.stored) {
        // Set before the upload, so the destructor does not upload a file that is already on its
        // way.
        note.handed = true;
        m_files.upload(
            m_files.child(note.objectName), *note.png, QStringLiteral("image/png"),
            [self](const FileMetadata *metadata, const FileError *error) {
                if (!self) {
                    return;
                }
                if (error) {
                    // The front is still this note: while m_busy is set, only this request's
                    // callback can pop it.
                    self->m_waiting.front().handed = false;
                    self->failed(QStringLiteral("the progress note is not stored yet "
                                                "and waits for the next save: ") +
                                 error->description);
                    return;
                }
                // Setting `stored` leaves handed true and moves the note to the listing step on
                // the next flush.
                self->m_waiting.front().stored = metadata->downloadUrl;
                self->m_busy = false;
                self->flush();
            },
            linkOf(note));
        return;
    }
    // The same entry the upload's link would write, so a late write of both adds one.
    Value::Map entry = entryOf(note);
    // The URL goes into the entry in its fully encoded form.
    entry[QStringLiteral("url")] = note.stored->toString(QUrl::FullyEncoded);
    m_documents.update(m_documents.document(Appointments, note.appointmentId),
                       {{ProgressNotes, arrayUnion({Value(std::move(entry))})}},
                       [self](const StoreError *error) {
                           if (!self) {
                               return;
                           }
                           if (error) {
                               self->failed(QStringLiteral("the progress note is stored but not "
                                                           "yet listed with its appointment; it "
                                                           "waits for the next save: ") +
                                            error->description);
                               return;
                           }
                           // The note is popped only after the listing succeeds; its row then gets
                           // the address and name that viewProgressNote downloads by.
                           Waiting done = std::move(self->m_waiting.front());
                           self->m_waiting.pop_front();
                           if (done.entry) {
                               done.entry->progressNoteAddress = *done.stored;
                               done.entry->progressNoteName = done.objectName;
                           }
                           self->m_busy = false;
                           self->flush();
                       });
}

// A missing history becomes an empty list, and the error is passed on unchanged.
void ProgressNoteArchive::notesOfPatient(const QString &patientId, NotesCompletion completion) {
    historyOfPatient(patientId, [completion](const PatientHistory *history, const QString *error) {
        completion(history ? history->progressNotes() : std::vector<KeptProgressNote>{}, error);
    });
}

void ProgressNoteArchive::historyOfPatient(const QString &patientId,
                                           PatientHistory::Completion completion) {
    PatientHistory::read(m_documents, patientId, std::move(completion));
}

void ProgressNoteArchive::picture(
    const QString &objectName, double scale,
    std::function<void(const QImage &picture, const QString *error)> completion) {
    m_files.download(m_files.child(objectName), [completion, scale](const QByteArray *bytes,
                                                                    const FileError *error) {
        if (error) {
            const QString why = error->description;
            completion(QImage(), &why);
            return;
        }
        QImage image;
        // When there is no error, bytes is read as present; anything that does not decode as PNG
        // is reported as an error.
        if (!image.loadFromData(*bytes, "PNG")) {
            const QString why = QStringLiteral("the stored progress note is not a PNG picture");
            completion(QImage(), &why);
            return;
        }
        // A stored scale of zero or less falls back to 1.
        image.setDevicePixelRatio(scale > 0 ? scale : 1);
        completion(image, nullptr);
    });
}

} // namespace vendara
