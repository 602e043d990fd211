/*
 * Keeps every upload in memory and, when this store holds the folder's lock, also in one queue
 * file per object, until the wrapped storage accepts it, and retries failures with a doubling
 * pause. doUploadLinked() records and persists the entry, attempt() sends its bytes tagged with
 * the entry's version, and attempted() then resends, drops the entry on a refused argument, writes
 * a resumed link through writeLink(), or erases the entry and runs its completions. resume()
 * rebuilds entries from queue files at construction and schedules retryNow(). Queue file writes
 * and removals share the one-thread m_disk pool, so they land in call order. Downloads of a
 * waiting name are answered from memory.
 */
#include "store/files/QueuedFileStore.h"

#include "model/DocumentStore.h"
#include "model/ValueCodec.h"
#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace vendara {

namespace {

const QString Suffix = QStringLiteral(".upload");

// The queue's file for an object: names may hold anything a file name cannot.
QString fileNameOf(const QString &name) {
    // A SHA-256 hex digest is always 64 characters, so every queue file name has the same length
    // whatever the object name. resume() recomputes it to check that a file belongs to the name
    // stored inside it.
    return QString::fromLatin1(
               QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           Suffix;
}

// These keys are the ones decodeLink() reads back; renaming a required one makes queue files
// already on disk decode with no link.
Value::Map encodeLink(const FileLink &link) {
    return {{QStringLiteral("collection"), link.collection},
            {QStringLiteral("document"), link.documentId},
            {QStringLiteral("field"), link.addressField},
            {QStringLiteral("fields"), link.fields},
            {QStringLiteral("entry_key"), link.entryAddressKey},
            {QStringLiteral("entry"), link.entry}};
}

// An absent key and a value that is not text both give an empty string, which callers treat as
// missing.
QString textAt(const Value::Map &map, const char *key) {
    const auto found = map.find(QLatin1String(key));
    return found == map.end() ? QString() : found->second.toString().value_or(QString());
}

// Reads the map under "link" of a queue file. Collection, document and field are required, and any
// of them empty gives no link; fields, entry and entry_key fall back to empty when absent or of
// the wrong type.
std::optional<FileLink> decodeLink(const Value::Map &map) {
    const auto found = map.find(QStringLiteral("link"));
    if (found == map.end() || !found->second.map()) {
        return std::nullopt;
    }
    const Value::Map &link = *found->second.map();
    FileLink decoded{
        textAt(link, "collection"), textAt(link, "document"), textAt(link, "field"), {}, {}, {}};
    const auto fields = link.find(QStringLiteral("fields"));
    if (fields != link.end() && fields->second.map()) {
        decoded.fields = *fields->second.map();
    }
    // Queue files of earlier versions have no entry: their link is a plain field.
    decoded.entryAddressKey = textAt(link, "entry_key");
    const auto entry = link.find(QStringLiteral("entry"));
    if (entry != link.end() && entry->second.map()) {
        decoded.entry = *entry->second.map();
    }
    if (decoded.collection.isEmpty() || decoded.documentId.isEmpty() ||
        decoded.addressField.isEmpty()) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace

// Without the lock, m_lock stays null: persist() and unpersist() then skip the disk and nothing is
// resumed, so this instance's uploads live only as long as it does.
QueuedFileStore::QueuedFileStore(std::unique_ptr<FileStore> storage, const QString &queueFolder,
                                 DocumentStore *links, Retry retry)
    : m_storage(std::move(storage))
    , m_folder(QDir::cleanPath(queueFolder))
    , m_links(links)
    , m_retry(retry) {
    m_disk.setMaxThreadCount(1);
    PrivateFiles::makeFolder(m_folder);
    // One queue per folder resumes it; a second store over the same data folder (a test, a
    // tool) keeps its own uploads in memory only.
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/queue.lock"));
    m_lock->setStaleLockTime(0);
    // tryLock(0) returns at once instead of waiting for the other holder to let go.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return;
    }
    // Only the lock holder resumes, so a store without the lock does not send queue files that
    // belong to another store.
    resume();
}

QueuedFileStore::~QueuedFileStore() {
    // What was queued reaches the disk before the application goes.
    m_disk.waitForDone();
}

// Includes entries whose bytes are already stored but whose link is still being written, in the
// order std::map keeps QString keys.
QStringList QueuedFileStore::waitingObjects() const {
    QStringList names;
    for (const auto &[name, entry] : m_entries) {
        names << name;
    }
    return names;
}

void QueuedFileStore::waitForDisk() {
    m_disk.waitForDone();
}

QString QueuedFileStore::pathOf(const QString &name) const {
    return m_folder + QLatin1Char('/') + fileNameOf(name);
}

void QueuedFileStore::resume() {
    // Files are visited in hash order, which has no relation to the order the uploads were made.
    const QStringList files =
        QDir(m_folder).entryList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        QFile file(m_folder + QLatin1Char('/') + fileName);
        const auto map =
            file.open(QIODevice::ReadOnly) ? ValueCodec::decodeMap(file.readAll()) : std::nullopt;
        const QString name = map ? textAt(*map, "name") : QString();
        const auto bytes = map && map->count(QStringLiteral("bytes"))
                               ? map->at(QStringLiteral("bytes")).toBytes()
                               : std::nullopt;
        // A file is skipped and left on disk when it cannot be opened or decoded, lacks a name or
        // bytes, holds a name that checkName() reports on, or sits under a file name other than
        // the hash of its name.
        if (!map || name.isEmpty() || !bytes || checkName(name) || fileNameOf(name) != fileName) {
            // Atomic writes leave no half file; this one is not ours to keep.
            Console::line(QStringLiteral("Error : upload queue file %1 cannot be read; it is "
                                         "left in place and not sent")
                              .arg(file.fileName()));
            continue;
        }
        // A resumed entry has no completions and version 0, so a later success with a link makes
        // attempted() write that link itself.
        Entry &entry = m_entries[name];
        entry.bytes = *bytes;
        entry.contentType = textAt(*map, "content_type");
        entry.link = decodeLink(*map);
    }
    if (!m_entries.empty()) {
        Console::line(QStringLiteral("Upload queue: %1 file(s) waiting from before, sending them")
                          .arg(m_entries.size()));
        // From the event loop, once whoever opened the store has wired it up.
        later([this] { retryNow(); });
    }
}

void QueuedFileStore::doUpload(const QString &name, const QByteArray &bytes,
                               const QString &contentType, UploadCompletion completion) {
    // A plain upload is a linked upload with no link, so its success only runs the completions.
    doUploadLinked(name, bytes, contentType, std::nullopt, std::move(completion));
}

void QueuedFileStore::doUploadLinked(const QString &name, const QByteArray &bytes,
                                     const QString &contentType, std::optional<FileLink> link,
                                     UploadCompletion completion) {
    // A repeated upload of a name replaces the bytes, type and link but keeps earlier completions,
    // so every caller hears the final result. Resetting failures makes the next retry wait only
    // the first delay.
    Entry &entry = m_entries[name];
    entry.bytes = bytes;
    entry.contentType = contentType;
    entry.link = std::move(link);
    entry.completions.push_back(std::move(completion));
    ++entry.version;
    entry.failures = 0;
    // The file is rewritten for every new upload, so the queue on disk holds the latest bytes of
    // each name.
    persist(name, entry);
    Q_EMIT waitingChanged(int(m_entries.size()));
    if (!entry.inFlight) {
        attempt(name);
    }
    // Otherwise the attempt in flight sees the newer version when it ends and goes again.
}

void QueuedFileStore::persist(const QString &name, const Entry &entry) {
    if (!m_lock) {
        return;
    }
    Value::Map map{{QStringLiteral("name"), name},
                   {QStringLiteral("content_type"), entry.contentType},
                   {QStringLiteral("bytes"), Value::bytes(entry.bytes)}};
    if (entry.link) {
        map[QStringLiteral("link")] = encodeLink(*entry.link);
    }
    const QString path = pathOf(name);
    // The map is moved into the task, so the worker thread owns its data; encoding and writing
    // both happen there.
    m_disk.start([path, map = std::move(map)] {
        QString why;
        // A failed write is only logged: the entry stays in memory and is still sent and retried.
        if (!PrivateFiles::writeFile(path, ValueCodec::encodeMap(map), &why)) {
            Console::line(
                QStringLiteral("Error : cannot keep %1 in the upload queue: %2").arg(path, why));
        }
    });
}

void QueuedFileStore::unpersist(const QString &name) {
    if (!m_lock) {
        return;
    }
    const QString path = pathOf(name);
    // The removal queues behind earlier writes of the same path on the one-thread pool, so a write
    // started before it cannot recreate the file afterwards.
    m_disk.start([path] { QFile::remove(path); });
}

void QueuedFileStore::attempt(const QString &name) {
    auto found = m_entries.find(name);
    // Does nothing for an unknown name or one already in flight.
    if (found == m_entries.end() || found->second.inFlight) {
        return;
    }
    Entry &entry = found->second;
    // A pending retry timer is stopped first, so it cannot start a second attempt of the same
    // entry.
    if (entry.retry) {
        entry.retry->stop();
    }
    entry.inFlight = true;
    // The version is captured so attempted() can tell whether a newer upload replaced the bytes
    // while these were being sent.
    const quint64 version = entry.version;
    m_storage->upload(m_storage->child(name), entry.bytes, entry.contentType,
                      [this, name, version](const FileMetadata *stored, const FileError *error) {
                          attempted(name, version, stored, error);
                      });
}

void QueuedFileStore::attempted(const QString &name, quint64 version, const FileMetadata *stored,
                                const FileError *error) {
    auto found = m_entries.find(name);
    // No entry for the name means nothing waits for this answer any more; it is dropped.
    if (found == m_entries.end()) {
        return;
    }
    Entry &entry = found->second;
    entry.inFlight = false;
    if (entry.version != version) {
        attempt(name); // a newer upload of the name came in meanwhile
        return;
    }
    if (error && error->code == FileError::Code::InvalidArgument) {
        // The storage will never take it: the callers hear why.
        std::vector<UploadCompletion> completions = std::move(entry.completions);
        // The timer is a raw pointer, so erasing the entry would not delete it. The completions
        // were moved out first because the erase destroys the vector.
        delete entry.retry;
        m_entries.erase(found);
        unpersist(name);
        Q_EMIT waitingChanged(int(m_entries.size()));
        // Completions run after the entry and its file are gone, so one that uploads the same name
        // again starts a fresh entry.
        for (const UploadCompletion &completion : completions) {
            completion(nullptr, error);
        }
        return;
    }
    if (error) {
        // Any error other than a refused argument keeps the entry and schedules a retry.
        retryLater(name, error->description);
        return;
    }
    if (entry.completions.empty() && entry.link) {
        // Resumed from an earlier run: nobody is left to link the object, so the queue does.
        writeLink(name, *entry.link);
        // The entry stays, marked in flight by writeLink(), until the document update succeeds.
        return;
    }
    std::vector<UploadCompletion> completions = std::move(entry.completions);
    // Read before the erase: only an upload that failed at least once announces its success on the
    // console.
    const bool waited = entry.failures > 0;
    delete entry.retry;
    m_entries.erase(found);
    unpersist(name);
    Q_EMIT waitingChanged(int(m_entries.size()));
    if (waited) {
        Console::line(QStringLiteral("Upload queue: %1 is stored now").arg(name));
    }
    const FileMetadata metadata = *stored;
    for (const UploadCompletion &completion : completions) {
        completion(&metadata, nullptr);
    }
    // The storage answers again: whatever waits goes now rather than after its pause.
    retryNow();
}

void QueuedFileStore::writeLink(const QString &name, const FileLink &link) {
    // Without a document store, the entry is left waiting and not in flight, so each retryNow()
    // uploads it again and ends back here.
    if (!m_links) {
        Console::line(QStringLiteral("Error : %1 is stored but its link waits in the upload "
                                     "queue: no document store to write it into")
                          .arg(name));
        return;
    }
    Entry &entry = m_entries[name];
    // Marked in flight so that attempt() and retryNow() leave it alone while the address and the
    // document update are pending.
    entry.inFlight = true;
    const quint64 version = entry.version;
    m_storage->downloadUrl(m_storage->child(name), [this, name, link,
                                                    version](const QUrl *address,
                                                             const FileError *error) {
        if (!address) {
            auto found = m_entries.find(name);
            if (found != m_entries.end()) {
                found->second.inFlight = false;
            }
            // A failed look-up goes back through retryLater(); the next attempt uploads the bytes
            // again before it tries to link.
            retryLater(name, error ? error->description : QStringLiteral("no address"));
            return;
        }
        if (!m_links) {
            return;
        }
        FieldUpdates fields;
        // The extra fields are copied first, so the address field wins if link.fields names it
        // too.
        for (const auto &[field, value] : link.fields) {
            fields[field] = value;
        }
        const Value url(address->toString(QUrl::FullyEncoded));
        // With no entry key, the address replaces the field. Otherwise a copy of link.entry gets
        // the address under that key and is passed through arrayUnion(): entry {kind: photo} with
        // key url becomes {kind: photo, url: <address>}.
        if (link.entryAddressKey.isEmpty()) {
            fields[link.addressField] = url;
        } else {
            Value::Map entry = link.entry;
            entry[link.entryAddressKey] = url;
            fields[link.addressField] = arrayUnion({Value(std::move(entry))});
        }
        // The update may answer after this store is destroyed; the QPointer turns that answer into
        // a no-op.
        const QPointer<QueuedFileStore> self = this;
        m_links->update(m_links->document(link.collection, link.documentId), fields,
                        [self, name, version](const StoreError *updateError) {
                            if (!self) {
                                return;
                            }
                            auto found = self->m_entries.find(name);
                            if (found == self->m_entries.end()) {
                                return;
                            }
                            Entry &entry = found->second;
                            entry.inFlight = false;
                            // A newer upload arrived during the update. The bytes are sent again,
                            // and because that upload brought completions, attempted() then leaves
                            // the link to its callers.
                            if (entry.version != version) {
                                self->attempt(name);
                                return;
                            }
                            if (updateError) {
                                self->retryLater(name, updateError->description);
                                return;
                            }
                            delete entry.retry;
                            self->m_entries.erase(found);
                            self->unpersist(name);
                            Q_EMIT self->waitingChanged(int(self->m_entries.size()));
                            Console::line(QStringLiteral("Upload queue: %1 is stored and linked "
                                                         "now")
                                              .arg(name));
                        });
    });
}

void QueuedFileStore::retryLater(const QString &name, const QString &why) {
    auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        return;
    }
    Entry &entry = found->second;
    // The pause is firstDelayMs shifted left once per earlier failure and capped at maxDelayMs.
    // With the defaults, the first three failures wait 1, 2 and 4 s, and the seventh would wait 64
    // s, cut to 60 s. Capping the shift at 16 keeps it well inside qint64 for any int first delay.
    const int doublings = qMin(entry.failures, 16);
    ++entry.failures;
    const qint64 delay =
        qMin<qint64>(qint64(m_retry.firstDelayMs) << doublings, qint64(m_retry.maxDelayMs));
    Console::line(QStringLiteral("Error : %1; %2 waits in the upload queue, next try in %3 s")
                      .arg(why, name)
                      .arg(double(delay) / 1000.0));
    // One single-shot timer per entry, created on the first failure and restarted after later
    // ones; its timeout calls attempt(), which stops it.
    if (!entry.retry) {
        entry.retry = new QTimer(this);
        entry.retry->setSingleShot(true);
        connect(entry.retry, &QTimer::timeout, this, [this, name] { attempt(name); });
    }
    entry.retry->start(int(delay));
}

void QueuedFileStore::retryNow() {
    // Names are gathered before any attempt, so no iterator into m_entries is held while attempt()
    // and any callback it triggers run. Entries in flight are skipped.
    QStringList waiting;
    for (const auto &[name, entry] : m_entries) {
        if (!entry.inFlight) {
            waiting << name;
        }
    }
    for (const QString &name : waiting) {
        attempt(name);
    }
}

void QueuedFileStore::doDownloadUrl(const QString &name, AddressCompletion completion) {
    // The queue is not consulted, so the storage's answer for an object still waiting is passed
    // through as it is.
    m_storage->downloadUrl(m_storage->child(name), std::move(completion));
}

void QueuedFileStore::doDownload(const QString &name, DownloadCompletion completion) {
    auto found = m_entries.find(name);
    if (found != m_entries.end()) {
        // A waiting object is served from the queued bytes. They are copied into the task, so a
        // later upload of the name cannot change what this caller gets.
        later([completion = std::move(completion), bytes = found->second.bytes] {
            completion(&bytes, nullptr);
        });
        return;
    }
    m_storage->download(m_storage->child(name), std::move(completion));
}

} // namespace vendara
