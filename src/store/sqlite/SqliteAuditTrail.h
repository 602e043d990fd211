#pragma once

#include "model/AuditRecord.h"
#include "model/Document.h"
#include "model/DocumentWrite.h"
#include "store/sqlite/SqliteStatement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vendara {

// The audit trail in an embedded store's file: a record per document a write changed (its
// field names, never values), written in the write's own transaction, and per account event.
// The table's triggers refuse every change to a record. Used on the engine's thread.
class SqliteAuditTrail {
public:
    // Prepares its statements on `db`; isValid() says whether they could be.
    explicit SqliteAuditTrail(sqlite3 *db);

    bool isValid() const { return m_insert.isValid() && m_select.isValid(); }

    // One record; `fieldsJson` is the written names as namesJson() makes them.
    bool insert(qint64 at, const QString &actor, const QString &action, const QString &document,
                const QByteArray &fieldsJson);
    std::optional<StoreError> recordAccountEvent(const AuditRecord &record);
    // Oldest first; nullopt and `error` on failure.
    std::optional<std::vector<AuditRecord>> read(const AuditFilter &filter, QString *error);

    static QString actionOf(const DocumentOutcome &outcome);
    // A JSON array of the names, written directly: a large import records one per document.
    static QByteArray namesJson(const QStringList &names);

private:
    sqlite3 *m_db;
    SqliteStatement m_insert;
    SqliteStatement m_select;
};

} // namespace vendara
