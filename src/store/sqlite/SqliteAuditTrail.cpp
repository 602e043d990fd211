/*
 * Writes and reads audit rows through two SQLite statements, each prepared once on the connection
 * and reused. insert() adds a row whose changed field names are a JSON array built by namesJson().
 * read() returns the rows that pass a time and document filter, in seq order, and parses the names
 * back. recordAccountEvent() is insert() with no document and an empty name list. actionOf() maps
 * a write outcome's kind to the action text that is stored.
 */
#include "store/sqlite/SqliteAuditTrail.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace vendara {

// The select's ?2 = '' test lets one statement serve both cases: a filter naming a document keeps
// only that document's rows, and an empty document lets every row pass.
SqliteAuditTrail::SqliteAuditTrail(sqlite3 *db)
    : m_db(db)
    , m_insert(db, "INSERT INTO audit(at, actor, action, document, fields) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)")
    , m_select(db, "SELECT at, actor, action, document, fields FROM audit "
                   "WHERE at >= ?1 AND (?2 = '' OR document = ?2) ORDER BY seq") {}

QString SqliteAuditTrail::actionOf(const DocumentOutcome &outcome) {
    switch (outcome.kind()) {
    case DocumentOutcome::Kind::Create:
        return AuditAction::Create;
    case DocumentOutcome::Kind::Update:
        return AuditAction::Update;
    case DocumentOutcome::Kind::Delete:
        // Delete falls out of the switch to the return below, as would any kind not listed, so a
        // value is always returned.
        break;
    }
    return AuditAction::Delete;
}

QByteArray SqliteAuditTrail::namesJson(const QStringList &names) {
    QByteArray json = "[";
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each name gets an opening quote, with a comma before it from the second name on, giving
        // ["a","b"]; an empty list gives [].
        json += i ? ",\"" : "\"";
        for (const char c : names[i].toUtf8()) {
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (uchar(c) < 0x20) {
                json += "\\u00";
                json += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
}

bool SqliteAuditTrail::insert(qint64 at, const QString &actor, const QString &action,
                              const QString &document, const QByteArray &fieldsJson) {
    // Resets the statement when the scope ends, on success or failure, so the next call can bind
    // again.
    SqliteReset reset(m_insert);
    m_insert.bind(1, at).bind(2, actor).bind(3, action).bind(4, document);
    m_insert.bindUtf8(5, fieldsJson);
    // Any result other than SQLITE_DONE returns false and leaves the reason in the connection's
    // error message, which recordAccountEvent reads.
    return m_insert.step() == SQLITE_DONE;
}

std::optional<StoreError> SqliteAuditTrail::recordAccountEvent(const AuditRecord &record) {
    if (!insert(record.at.micros, record.actor, record.action, QString(), "[]")) {
        return StoreError{QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    return std::nullopt;
}

std::optional<std::vector<AuditRecord>> SqliteAuditTrail::read(const AuditFilter &filter,
                                                               QString *error) {
    SqliteReset reset(m_select);
    // With no `since`, the smallest qint64 makes at >= ?1 true for every row.
    m_select.bind(1, filter.since ? filter.since->micros : std::numeric_limits<qint64>::min())
        .bind(2, filter.document);
    std::vector<AuditRecord> records;
    int rc;
    while ((rc = m_select.step()) == SQLITE_ROW) {
        AuditRecord record;
        record.at = Timestamp{m_select.columnInt(0)};
        record.actor = m_select.columnText(1);
        record.action = m_select.columnText(2);
        record.document = m_select.columnText(3);
        // A fields value that is not a JSON array parses to an empty array, so the record gets no
        // names.
        for (const QJsonValue &name :
             QJsonDocument::fromJson(m_select.columnText(4).toUtf8()).array()) {
            record.fields << name.toString();
        }
        records.push_back(std::move(record));
    }
    // The loop also stops on an error code; only SQLITE_DONE means every row was read, and
    // otherwise the partial list is dropped.
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    return records;
}

} // namespace vendara
