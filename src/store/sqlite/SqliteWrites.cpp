/*
 * Writes a batch of documents into SQLite inside one transaction and keeps each document's index
 * rows, change records and audit entries in step with it. commit hands the batch to
 * WriteBatchParts, and commitParts takes the parts one at a time. For each part it plans the
 * outcomes against the stored documents read through readForWrite, then writes each outcome with
 * writeDocument, audits it and inserts the index rows it gathered. Every failure rolls the whole
 * transaction back. The prepared statements are shared members, and each use is wrapped in a
 * SqliteReset guard so the statement can be rebound on the next call.
 */
#include "store/sqlite/SqliteEngine.h"

#include "model/ValueCodec.h"

#include <sqlite3.h>

namespace vendara {

// Three results: nullopt with both flags untouched when no row exists, nullopt with *failed set
// when the step errs, or an empty map with *damaged set when the stored blob does not decode.
// Flags are only ever set to true here, so callers must start them false.
std::optional<Value::Map> SqliteEngine::readForWrite(const DocumentRef &ref, bool *failed,
                                                     bool *damaged) {
    SqliteReset reset(*m_selectOne);
    m_selectOne->bind(1, ref.collection).bind(2, ref.id);
    const int rc = m_selectOne->step();
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        *failed = true;
        return std::nullopt;
    }
    // Column 1 of the selected row holds the encoded field map.
    auto data = ValueCodec::decodeMap(m_selectOne->columnBlob(1));
    if (!data) {
        *damaged = true;
        return Value::Map{};
    }
    return data;
}

namespace {

// Fields whose index rows stay as they are: same type order and, where it is indexed, the
// same value.
bool sameIndexKey(const Value &a, const Value &b) {
    const int rank = a.typeOrder();
    if (rank != b.typeOrder()) {
        return false;
    }
    // Ranks 0 and above 5 count as the same key whenever the ranks match, whatever the values.
    // Ranks 1 to 5 also need a == b, so two rank-2 values that differ move the row.
    return rank == 0 || rank > 5 || a == b;
}

} // namespace

// Returns false as soon as any statement fails, and the caller then rolls back. New index rows are
// appended to `added` rather than inserted, so one part's rows can be inserted together.
bool SqliteEngine::writeDocument(const DocumentOutcome &outcome, bool damaged,
                                 std::vector<IndexRow> &added, bool recordChange) {
    const DocumentRef &ref = outcome.ref;
    qint64 doc = 0;
    {
        // An outcome with an `after` state is upserted with its encoded map (reusing `encoded`
        // when set); one without is deleted.
        SqliteStatement &statement = outcome.after ? *m_upsert : *m_deleteDoc;
        SqliteReset reset(statement);
        statement.bind(1, ref.collection).bind(2, ref.id);
        if (outcome.after) {
            statement.bindBlob(3, outcome.encoded.isNull() ? ValueCodec::encodeMap(*outcome.after)
                                                           : outcome.encoded);
        }
        // The statement may yield one row carrying the document's id in column 0, the key of its
        // index rows; a second step must then reach DONE. Without a row, doc stays 0.
        int rc = statement.step();
        if (rc == SQLITE_ROW) {
            doc = statement.columnInt(0);
            rc = statement.step();
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    // An empty map gives the references below something to bind to when a state is absent.
    static const Value::Map none;
    // A damaged document's fields are unknown: its rows go by its key.
    const Value::Map &before = outcome.before && !damaged ? *outcome.before : none;
    const Value::Map &after = outcome.after ? *outcome.after : none;
    // With before treated as empty, every indexed field of after is added again, so all old rows
    // of the document are cleared by its id first.
    if (damaged) {
        SqliteReset reset(*m_deleteIndexOfDoc);
        m_deleteIndexOfDoc->bind(1, doc).bind(2, ref.collection);
        if (m_deleteIndexOfDoc->step() != SQLITE_DONE) {
            return false;
        }
    }
    // Only the rows of indexed fields that changed are touched.
    const QHash<QString, qint64> *indexed = indexedFields(ref.collection);
    // A collection whose indexed fields cannot be had fails the whole write.
    if (!indexed) {
        return false;
    }
    // A collection has few indexed fields: each is looked up in the two states.
    for (auto field = indexed->constBegin(); field != indexed->constEnd(); ++field) {
        const auto was = before.find(field.key());
        const auto now = after.find(field.key());
        const bool hadRow = was != before.end();
        const bool hasRow = now != after.end();
        if (hadRow && hasRow && sameIndexKey(was->second, now->second)) {
            continue;
        }
        if (hadRow) {
            const Value &value = was->second;
            const SqliteIndexKey key = SqliteIndexKey::of(value);
            SqliteReset reset(*m_deleteIndex);
            m_deleteIndex->bind(1, field.value())
                .bind(2, qint64(value.typeOrder()))
                .bindIndexKey(3, key)
                .bind(4, doc);
            // The old row is matched by field id, rank, key and document, the same four values it
            // was added with.
            if (m_deleteIndex->step() != SQLITE_DONE) {
                return false;
            }
        }
        if (hasRow) {
            const Value &value = now->second;
            added.push_back({field.value(), value.typeOrder(), SqliteIndexKey::of(value), doc});
        }
    }
    if (!recordChange) {
        return true;
    }
    SqliteReset reset(*m_insertChange);
    m_insertChange->bind(1, ref.collection).bind(2, ref.id);
    return m_insertChange->step() == SQLITE_DONE;
}

// Takes the batch by value and lets WriteBatchParts yield it in parts.
std::optional<StoreError> SqliteEngine::commit(WriteBatch batch, const QString &actor) {
    WriteBatchParts parts(std::move(batch));
    return commitParts(parts, actor);
}

std::optional<StoreError> SqliteEngine::commitParts(WriteBatchParts &parts, const QString &actor) {
    {
        SqliteReset reset(*m_begin);
        if (m_begin->step() != SQLITE_DONE) {
            parts.fail();
            return StoreError{failure()};
        }
    }
    // Used for every failure after BEGIN. The rollback's own result is not checked. Clearing the
    // cached indexed fields keeps values read inside the lost transaction from being reused.
    auto rollback = [this, &parts](StoreError error) {
        parts.fail();
        SqliteReset reset(*m_rollback);
        m_rollback->step();
        // What this transaction read of the index's fields may be gone with it.
        m_indexedFields.clear();
        m_indexGeneration = -1;
        return error;
    };
    // The fields another program indexed since the last look are written too.
    checkIndexGeneration();
    // The sequence number the first change record of this write will get. It marks where records
    // are dropped and fixes where the single large record goes.
    const std::optional<qint64> firstSeq = nextChangeSeq();
    if (!firstSeq) {
        return rollback(StoreError{lastError()});
    }
    const qint64 now = Timestamp::now().micros;
    const QString who = actor.isEmpty() ? QStringLiteral("unknown") : actor;
    // Beyond what other programs keep, one change record stands for the whole write.
    bool large = false;
    qint64 written = 0;
    DocumentRef last;
    // Documents of one kind name the same fields: their audit text is made once.
    QStringList lastFields;
    QByteArray fieldsJson;
    while (std::optional<WriteBatch> part = parts.next()) {
        std::vector<DocumentOutcome> outcomes;
        QSet<QString> damaged;
        // The callback reads each stored document for planning and remembers the damaged ones'
        // paths, so writeDocument can clear their rows by key.
        auto refused = planBatch(
            std::move(*part),
            [this, &damaged](const DocumentRef &ref) {
                StoredDocument stored;
                bool failed = false;
                stored.fields = readForWrite(ref, &failed, &stored.damaged);
                if (failed) {
                    stored.error = StoreError{lastError()};
                }
                if (stored.damaged) {
                    damaged.insert(ref.path());
                }
                return stored;
            },
            outcomes);
        if (refused) {
            return rollback(*refused);
        }
        // Example: with parts of 600 and a ChangesKept of 1000, the second part makes 1200.
        // `large` is set and the 600 records written from firstSeq on are dropped.
        if (!large && written + qint64(outcomes.size()) > ChangesKept) {
            // The records of the parts before go: the one record stands for them too.
            large = true;
            if (written > 0) {
                SqliteReset reset(*m_dropChangesFrom);
                if (m_dropChangesFrom->bind(1, *firstSeq).step() != SQLITE_DONE) {
                    return rollback(StoreError{lastError()});
                }
            }
        }
        std::vector<IndexRow> added;
        for (DocumentOutcome &outcome : outcomes) {
            // Checking isEmpty first spares a hash lookup when no document was damaged.
            const bool wasDamaged = !damaged.isEmpty() && damaged.contains(outcome.ref.path());
            // The field-name JSON is rebuilt only when the field list differs from the previous
            // document's. isNull catches the first document.
            if (fieldsJson.isNull() || outcome.fields != lastFields) {
                fieldsJson = SqliteAuditTrail::namesJson(outcome.fields);
                lastFields = outcome.fields;
            }
            if (!writeDocument(outcome, wasDamaged, added, !large) ||
                !m_audit->insert(now, who, SqliteAuditTrail::actionOf(outcome), outcome.ref.path(),
                                 fieldsJson)) {
                return rollback(StoreError{lastError()});
            }
        }
        // Runs once per part, after all its documents and their old rows are handled.
        if (!insertIndexRows(added)) {
            return rollback(StoreError{lastError()});
        }
        written += qint64(outcomes.size());
        if (!outcomes.empty()) {
            // The last written document is kept for the single change record.
            last = outcomes.back().ref;
        }
        // Written: the maker frees the part's values (they were made on its thread).
        parts.giveBack(std::make_shared<std::vector<DocumentOutcome>>(std::move(outcomes)));
    }
    // The producer may stop with a refusal of its own, and then nothing of the batch is kept.
    if (auto refusal = parts.refusal()) {
        return rollback(*refusal);
    }
    if (large && !recordLargeChange(*firstSeq, last, written)) {
        return rollback(StoreError{lastError()});
    }
    {
        SqliteReset reset(*m_commit);
        if (m_commit->step() != SQLITE_DONE) {
            return rollback(StoreError{failure()});
        }
    }
    // Changes are processed only once the commit has succeeded.
    processChanges();
    return std::nullopt;
}

// nullopt when the query yields no row, which the caller treats as a failure.
std::optional<qint64> SqliteEngine::nextChangeSeq() {
    SqliteReset reset(*m_nextChangeSeq);
    if (m_nextChangeSeq->step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return m_nextChangeSeq->columnInt(0);
}

// Example: firstSeq 100 and 250 documents give sequence 349, the number the last per-document
// record would have had, pointing at the last document written.
bool SqliteEngine::recordLargeChange(qint64 firstSeq, const DocumentRef &last, qint64 documents) {
    SqliteReset reset(*m_insertChangeAt);
    m_insertChangeAt->bind(1, firstSeq + documents - 1).bind(2, last.collection).bind(3, last.id);
    return m_insertChangeAt->step() == SQLITE_DONE;
}

} // namespace vendara
