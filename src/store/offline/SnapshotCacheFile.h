#pragma once

#include "model/Document.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace vendara {

class SqliteStatement;

// How much a SnapshotCacheFile keeps: the newest entries, an entry's largest size, and the
// size of all entries together.
struct SnapshotCacheBounds {
    int entries = 64;
    qint64 entryBytes = qint64(8) << 20;
    qint64 bytes = qint64(64) << 20;
};

// The last results each live query had from the shared store, kept on the tablet so that a
// listener started while the store is out of reach shows them at once. A SQLite file in the
// data folder, owner-only. One entry per key (the store's address, who is signed in, the
// query), so no clinic or doctor is shown another's; bounded (SnapshotCacheBounds) to the newest
// entries, and to a size in all; an entry too large is not kept. Used on one thread at a time.
class SnapshotCacheFile {
public:
    using Bounds = SnapshotCacheBounds;

    // nullptr and a one-line `error` when the file cannot be opened. A file that is not a
    // cache of ours is replaced: it only ever holds copies.
    static std::unique_ptr<SnapshotCacheFile> open(const QString &path, QString *error,
                                                   Bounds bounds = {});
    ~SnapshotCacheFile();
    SnapshotCacheFile(const SnapshotCacheFile &) = delete;
    SnapshotCacheFile &operator=(const SnapshotCacheFile &) = delete;

    // The entry's key: which store (its address, never a password), who, and what query.
    static QString key(const QString &storeAddress, const QString &actor, const Query &query);

    struct Entry {
        std::vector<DocumentSnapshot> documents; // in the query's order
        QDateTime savedAt;
    };
    // nullopt when there is none; one that cannot be read is dropped.
    std::optional<Entry> load(const QString &key);
    // Keeps `documents` under `key` in place of what was there, then trims the file to its
    // bounds. False and `error` when it cannot be written.
    bool save(const QString &key, const std::vector<DocumentSnapshot> &documents,
              QString *error = nullptr);
    int entryCount() const;

private:
    SnapshotCacheFile(sqlite3 *db, Bounds bounds);
    bool remove(const QString &key);
    QString lastError() const;

    sqlite3 *m_db;
    Bounds m_bounds;
    std::unique_ptr<SqliteStatement> m_select, m_upsert, m_delete, m_trimCount, m_trimBytes,
        m_count;
};

} // namespace vendara
