#include "ProgressNoteArchive.h"

#include "model/DocumentStore.h"
#include "model/FileStore.h"
#include "platform/Console.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPointer>

#include <algorithm>

namespace vendara {

namespace {

const QString Appointments = QStringLiteral("appointments");
const QString ProgressNotes = QStringLiteral("progress_notes");

bool safeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

ProgressNoteArchive::ProgressNoteArchive(DocumentStore &documents, FileStore &files,
                                         QObject *parent)
    : QObject(parent)
    , m_documents(documents)
    , m_files(files) {}

ProgressNoteArchive::~ProgressNoteArchive() {
    for (const Waiting &note : m_waiting) {
        Console::line(QStringLiteral("Error : the progress note of appointment %1 written at %2 "
                                     "was never stored")
                          .arg(note.appointmentId, note.time.toUTC().toString(Qt::ISODate)));
    }
}

QString ProgressNoteArchive::objectName(const QString &appointmentId, const QDateTime &time) {
    // Letters, digits, "-" and "_" stay; every other byte becomes "~" and two hex digits, so
    // different identifiers never share a name and none can leave the storage root.
    QString safe;
    for (const char c : appointmentId.toUtf8()) {
        if (safeChar(c)) {
            safe += QLatin1Char(c);
        } else {
            safe += QStringLiteral("~%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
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
    // Fast compression: saving must not keep the doctor waiting.
    image.save(&buffer, "PNG", 80);
    return bytes;
}

void ProgressNoteArchive::keep(const QString &appointmentId, const QString &patientId,
                               const QString &doctor, const QImage &picture, const QDateTime &time,
                               const caseHistoryObjetRef &entry) {
    const double scale = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    m_waiting.push_back({appointmentId, patientId, doctor, png(picture), scale, time,
                         objectName(appointmentId, time), std::nullopt, entry});
    flush();
}

void ProgressNoteArchive::retry() {
    flush();
}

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

void ProgressNoteArchive::failed(const QString &why) {
    m_busy = false;
    Console::line(QStringLiteral("Error : ") + why);
}

void ProgressNoteArchive::flush() {
    if (m_busy || m_waiting.empty()) {
        return;
    }
    m_busy = true;
    Waiting &note = m_waiting.front();
    QPointer<ProgressNoteArchive> self(this);
    if (note.appointmentId.isEmpty()) {
        // Nothing to file it under: it stays on the page for this visit only.
        Waiting unfiled = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_busy = false;
        Console::line(QStringLiteral("Error : the progress note written at %1 has no appointment "
                                     "to be kept with; it shows until the timeline closes")
                          .arg(unfiled.time.toUTC().toString(Qt::ISODate)));
        flush();
        return;
    }
    if (!note.stored) {
        m_files.upload(m_files.child(note.objectName), note.png, QStringLiteral("image/png"),
                       [self](const FileMetadata *metadata, const FileError *error) {
                           if (!self) {
                               return;
                           }
                           if (error) {
                               self->failed(QStringLiteral("the progress note is not stored yet "
                                                           "and waits for the next save: ") +
                                            error->description);
                               return;
                           }
                           self->m_waiting.front().stored = metadata->downloadUrl;
                           self->m_busy = false;
                           self->flush();
                       });
        return;
    }
    Value::Map entry{{QStringLiteral("url"), note.stored->toString()},
                     {QStringLiteral("name"), note.objectName},
                     {QStringLiteral("time"), Timestamp::fromDateTime(note.time)},
                     {QStringLiteral("doctor"), note.doctor},
                     {QStringLiteral("scale"), note.scale}};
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

void ProgressNoteArchive::notesOfPatient(const QString &patientId, NotesCompletion completion) {
    // Exactly this identifier: no text lies between it and itself followed by NUL.
    const Query query =
        m_documents.rangeQuery(m_documents.collection(Appointments), QStringLiteral("patient_id"),
                               Value(patientId), Value(patientId + QChar(0)));
    m_documents.getDocuments(
        query, [completion, patientId](const QuerySnapshot *snapshot, const StoreError *error) {
            std::vector<KeptProgressNote> notes;
            if (error) {
                const QString why = error->description;
                completion(notes, &why);
                return;
            }
            for (const DocumentSnapshot &document : snapshot->documents) {
                const Value *patient = document.field(QLatin1String("patient_id"));
                if (!patient || patient->toString() != patientId) {
                    continue;
                }
                const Value *complaint = document.field(QLatin1String("complaint"));
                const Value *list = document.field(QLatin1String("progress_notes"));
                const Value::Array *entries = list ? list->arrayOfMaps() : nullptr;
                if (!entries) {
                    continue;
                }
                for (const Value &value : *entries) {
                    const Value::Map &map = *value.map();
                    const auto url = stringIn(map, QLatin1String("url"));
                    const auto name = stringIn(map, QLatin1String("name"));
                    const auto time = map.find(QLatin1String("time"));
                    if (!url || !name || time == map.end() || !time->second.toTimestamp()) {
                        continue; // not one of ours
                    }
                    notes.push_back(
                        {document.id(), *name, QUrl(*url), time->second.toTimestamp()->toDateTime(),
                         stringIn(map, QLatin1String("doctor")).value_or(QString()),
                         complaint ? complaint->toString().value_or(QString()) : QString(),
                         map.count(QStringLiteral("scale"))
                             ? map.find(QLatin1String("scale"))->second.toNumber().value_or(1)
                             : 1.0});
                }
            }
            std::stable_sort(notes.begin(), notes.end(),
                             [](const KeptProgressNote &a, const KeptProgressNote &b) {
                                 return a.time < b.time;
                             });
            completion(notes, nullptr);
        });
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
        if (!image.loadFromData(*bytes, "PNG")) {
            const QString why = QStringLiteral("the stored progress note is not a PNG picture");
            completion(QImage(), &why);
            return;
        }
        image.setDevicePixelRatio(scale > 0 ? scale : 1);
        completion(image, nullptr);
    });
}

} // namespace vendara
