/*
 * Keeps each key's documents as one encoded blob in an SQLite table, stamped with the save time in
 * milliseconds. open creates the file or replaces one it cannot use, and the constructor prepares
 * every statement once. save writes an entry and trims the table by entry count and by total
 * bytes, all in one transaction. load decodes an entry and deletes it when it cannot be decoded.
 * key builds the key text from the store address, the actor and every field of a query.
 */
#include "store/offline/SnapshotCacheFile.h"

#include "model/ValueCodec.h"
#include "platform/base/Console.h"
#include "store/sqlite/SqliteStatement.h"

#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>

namespace vendara {

namespace {

// A copy: losing the last second of it in a crash costs nothing, so no sync per save.
constexpr const char *Pragmas =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";

constexpr const char *SchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS snapshots (
    key TEXT PRIMARY KEY,
    saved_at INTEGER NOT NULL,
    documents BLOB NOT NULL
);
SELECT count(*) FROM snapshots;
)sql";

// Each document becomes a two-element array of its id and its data, all inside one outer array;
// decodeDocuments accepts exactly this shape.
QByteArray encodeDocuments(const std::vector<DocumentSnapshot> &documents) {
    Value::Array pairs;
    pairs.reserve(documents.size());
    for (const DocumentSnapshot &document : documents) {
        pairs.push_back(Value(Value::Array{Value(document.id()), document.data()}));
    }
    return ValueCodec::encode(Value(std::move(pairs)));
}

// Any element that breaks the shape rejects the whole entry rather than returning part of it: an
// element that is not a pair, an id that is not text, or data that is not a map.
std::optional<std::vector<DocumentSnapshot>> decodeDocuments(const QByteArray &bytes) {
    const std::optional<Value> value = ValueCodec::decode(bytes);
    const Value::Array *pairs = value ? value->array() : nullptr;
    if (!pairs) {
        return std::nullopt;
    }
    std::vector<DocumentSnapshot> documents;
    documents.reserve(pairs->size());
    for (const Value &pair : *pairs) {
        const Value::Array *parts = pair.array();
        const std::optional<QString> id =
            parts && parts->size() == 2 ? (*parts)[0].toString() : std::nullopt;
        if (!id || !(*parts)[1].map()) {
            return std::nullopt;
        }
        documents.emplace_back(*id, (*parts)[1]);
    }
    return documents;
}

} // namespace

std::unique_ptr<SnapshotCacheFile> SnapshotCacheFile::open(const QString &path, QString *error,
                                                           Bounds bounds) {
    QString why;
    sqlite3 *db = openPrivateSqlite(path, Pragmas, SchemaSql, &why);
    // Only a file that already exists is deleted and tried again; a failure on a path with no file
    // is reported as it is.
    if (!db && QFile::exists(path)) {
        // Not a cache we can use (damaged, or another program's): start an empty one.
        Console::line(QStringLiteral("The listener cache %1 cannot be used (%2); it starts empty")
                          .arg(path, why));
        // The WAL and shared-memory files are removed with the database, so nothing of the old one
        // is left beside the new one.
        for (const char *suffix : {"", "-wal", "-shm"}) {
            QFile::remove(path + QLatin1String(suffix));
        }
        why.clear();
        db = openPrivateSqlite(path, Pragmas, SchemaSql, &why);
    }
    if (!db) {
        if (error) {
            *error = QStringLiteral("cannot open the listener cache %1: %2").arg(path, why);
        }
        return nullptr;
    }
    return std::unique_ptr<SnapshotCacheFile>(new SnapshotCacheFile(db, bounds));
}

// Every statement is prepared once here and reused by each call. rowid breaks ties between entries
// saved in the same millisecond. m_trimCount keeps only the newest N keys. m_trimBytes adds up
// blob lengths from newest to oldest and deletes each key where the running total passes the
// limit. For example, with a 64 MiB bound and entries of 30, 30 and 10 MiB, the totals are 30, 60
// and 70, so the third-newest entry goes.
SnapshotCacheFile::SnapshotCacheFile(sqlite3 *db, Bounds bounds)
    : m_db(db)
    , m_bounds(bounds)
    , m_select(std::make_unique<SqliteStatement>(
          db, "SELECT saved_at, documents FROM snapshots WHERE key = ?1"))
    , m_upsert(std::make_unique<SqliteStatement>(
          db, "INSERT OR REPLACE INTO snapshots (key, saved_at, documents) VALUES (?1, ?2, ?3)"))
    , m_delete(std::make_unique<SqliteStatement>(db, "DELETE FROM snapshots WHERE key = ?1"))
    , m_trimCount(std::make_unique<SqliteStatement>(
          db, "DELETE FROM snapshots WHERE key NOT IN (SELECT key FROM snapshots "
              "ORDER BY saved_at DESC, rowid DESC LIMIT ?1)"))
    , m_trimBytes(std::make_unique<SqliteStatement>(
          db, "DELETE FROM snapshots WHERE key IN (SELECT key FROM (SELECT key, "
              "sum(length(documents)) OVER (ORDER BY saved_at DESC, rowid DESC) AS total "
              "FROM snapshots) WHERE total > ?1)"))
    , m_count(std::make_unique<SqliteStatement>(db, "SELECT count(*) FROM snapshots")) {}

// The statements are released before sqlite3_close, since sqlite3_close leaves a connection open
// while it still has unfinalised statements.
SnapshotCacheFile::~SnapshotCacheFile() {
    m_select.reset();
    m_upsert.reset();
    m_delete.reset();
    m_trimCount.reset();
    m_trimBytes.reset();
    m_count.reset();
    sqlite3_close(m_db);
}

// The bounds are encoded and then Base64'd, so any value becomes printable text; the kind goes in
// as its number, and the direction as asc or desc.
QString SnapshotCacheFile::key(const QString &storeAddress, const QString &actor,
                               const Query &query) {
    // Names hold no control characters, so the separator cannot be forged by one.
    const QStringList parts = {
        storeAddress,
        actor,
        QString::number(int(query.kind)),
        query.collection,
        query.field,
        QString::fromLatin1(ValueCodec::encode(query.lower).toBase64()),
        QString::fromLatin1(ValueCodec::encode(query.upper).toBase64()),
        query.ascending ? QStringLiteral("asc") : QStringLiteral("desc"),
        query.documentId,
    };
    return parts.join(QChar(0x1f));
}

QString SnapshotCacheFile::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

std::optional<SnapshotCacheFile::Entry> SnapshotCacheFile::load(const QString &key) {
    QByteArray bytes;
    qint64 savedAt = 0;
    {
        // Both columns are copied out inside this scope, so the decoding below works on bytes of
        // its own.
        SqliteReset reset(*m_select);
        m_select->bind(1, key);
        if (m_select->step() != SQLITE_ROW) {
            return std::nullopt;
        }
        savedAt = m_select->columnInt(0);
        bytes = m_select->columnBlob(1);
    }
    auto documents = decodeDocuments(bytes);
    if (!documents) {
        Console::line(QStringLiteral("A listener cache entry cannot be read and is dropped"));
        // With the unreadable entry removed, the next load of this key finds nothing instead of
        // failing again.
        remove(key);
        return std::nullopt;
    }
    // saved_at holds milliseconds since the epoch, as save writes it, and is read back as UTC.
    return Entry{std::move(*documents), QDateTime::fromMSecsSinceEpoch(savedAt, QTimeZone::utc())};
}

bool SnapshotCacheFile::remove(const QString &key) {
    SqliteReset reset(*m_delete);
    m_delete->bind(1, key);
    return m_delete->step() == SQLITE_DONE;
}

bool SnapshotCacheFile::save(const QString &key, const std::vector<DocumentSnapshot> &documents,
                             QString *error) {
    const QByteArray bytes = encodeDocuments(documents);
    // The bound applies to the encoded size. With the default 8 MiB bound, a 9 MiB blob deletes
    // the key, and save returns whether that delete succeeded, without filling error.
    if (bytes.size() > m_bounds.entryBytes) {
        // Too large to keep: an older copy of it would only mislead.
        return remove(key);
    }
    // The upsert and both trims run in one transaction, so on any failure the rollback below
    // leaves the file as it was before this save.
    bool ok = sqliteExec(m_db, "BEGIN", error);
    if (ok) {
        SqliteReset reset(*m_upsert);
        m_upsert->bind(1, key).bind(2, QDateTime::currentMSecsSinceEpoch()).bindBlob(3, bytes);
        ok = m_upsert->step() == SQLITE_DONE;
    }
    // Both trims run after the upsert, so the entry just written counts toward the bounds too.
    if (ok) {
        SqliteReset reset(*m_trimCount);
        m_trimCount->bind(1, qint64(m_bounds.entries));
        ok = m_trimCount->step() == SQLITE_DONE;
    }
    if (ok) {
        SqliteReset reset(*m_trimBytes);
        m_trimBytes->bind(1, m_bounds.bytes);
        ok = m_trimBytes->step() == SQLITE_DONE;
    }
    // When a step failed and nothing has filled error yet, the connection's last message fills it
    // before the rollback.
    if (ok) {
        ok = sqliteExec(m_db, "COMMIT", error);
    } else if (error && error->isEmpty()) {
        *error = lastError();
    }
    if (!ok) {
        // The rollback gets no error out, so the reason reported is still that of the first
        // failure.
        sqliteExec(m_db, "ROLLBACK", nullptr);
        if (error) {
            *error = QStringLiteral("cannot keep a listener's results on the tablet: ") + *error;
        }
    }
    return ok;
}

int SnapshotCacheFile::entryCount() const {
    SqliteReset reset(*m_count);
    // When there is no row, the count reads as zero.
    return m_count->step() == SQLITE_ROW ? int(m_count->columnInt(0)) : 0;
}

} // namespace vendara
