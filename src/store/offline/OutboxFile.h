#pragma once

#include "store/offline/OutboxEntry.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace vendara {

class SqliteStatement;

// The tablet's outbox on disk: the changes made for the shared store that it has not
// confirmed yet, in the order they were made. A SQLite file in the data folder, held by one
// program at a time; each change is on disk (synced) before append() returns, so that closing,
// killing or restarting the app loses none. Used on one thread (the main thread).
class OutboxFile {
public:
    // nullptr and a one-line `error` when the file cannot be opened or is in use.
    static std::unique_ptr<OutboxFile> open(const QString &path, QString *error);
    ~OutboxFile();
    OutboxFile(const OutboxFile &) = delete;
    OutboxFile &operator=(const OutboxFile &) = delete;

    const QString &path() const { return m_path; }

    // Keeps the change; returns it with its sequence, or nullopt and `error`.
    std::optional<OutboxEntry> append(const QString &key, const WriteBatch &batch,
                                      const QString &actor, QString *error);
    // The change has been applied by the store, or refused and reported.
    bool remove(qint64 sequence, QString *error = nullptr);
    // Every kept change, oldest first. An entry this program cannot read is left in the file
    // and counted in `unreadable`.
    std::vector<OutboxEntry> entries(int *unreadable = nullptr) const;

private:
    OutboxFile(QString path, sqlite3 *db);
    QString lastError() const;

    QString m_path;
    sqlite3 *m_db;
    std::unique_ptr<SqliteStatement> m_insert, m_delete, m_select;
};

} // namespace vendara
