/*
 * Caches, per collection, the numbers of the fields the field index holds, and indexes a field on
 * demand. The cache is valid for one index generation: checkIndexGeneration drops it whenever the
 * stored generation differs from the one last seen, and indexedFields refills it a collection at a
 * time. indexedField runs that check, then the cache lookup, and only on a miss in a program that
 * may write calls indexField. indexField works in its own transaction: it checks again, numbers
 * the field, builds rows from every readable document and bumps the generation. Any failure there
 * rolls back, empties the cache and returns nullopt, so the query reads the whole collection
 * instead.
 */
#include "store/sqlite/SqliteEngine.h"

#include "model/ValueCodec.h"

#include <sqlite3.h>

#include <algorithm>

namespace vendara {

// A missing row reads as -1, the starting value, so an unset generation alone never clears the
// cache; any other change (say 3 seen, 4 stored) empties every collection's entry.
void SqliteEngine::checkIndexGeneration() {
    SqliteReset reset(*m_indexGenerationStmt);
    const qint64 generation =
        m_indexGenerationStmt->step() == SQLITE_ROW ? m_indexGenerationStmt->columnInt(0) : -1;
    if (generation != m_indexGeneration) {
        m_indexedFields.clear();
        m_indexGeneration = generation;
    }
}

// The pointer refers to the entry inside m_indexedFields and holds only until that hash next
// changes. A failed read caches nothing, so the next call reads the table again.
const QHash<QString, qint64> *SqliteEngine::indexedFields(const QString &collection) {
    if (auto it = m_indexedFields.constFind(collection); it != m_indexedFields.constEnd()) {
        return &*it;
    }
    QHash<QString, qint64> fields;
    SqliteReset reset(*m_selectFields);
    m_selectFields->bind(1, collection);
    int rc;
    while ((rc = m_selectFields->step()) == SQLITE_ROW) {
        fields.insert(m_selectFields->columnText(0), m_selectFields->columnInt(1));
    }
    if (rc != SQLITE_DONE) {
        return nullptr;
    }
    return &*m_indexedFields.insert(collection, std::move(fields));
}

// The generation check must come first, or a field another program just indexed would be missed
// and indexed a second time.
std::optional<qint64> SqliteEngine::indexedField(const QString &collection, const QString &name) {
    checkIndexGeneration();
    if (const auto *fields = indexedFields(collection)) {
        if (auto it = fields->constFind(name); it != fields->constEnd()) {
            return *it;
        }
    }
    // Read-only programs never index; nullopt makes the caller scan the collection.
    return m_mayWrite ? indexField(collection, name) : std::nullopt;
}

std::optional<qint64> SqliteEngine::indexField(const QString &collection, const QString &name) {
    {
        SqliteReset reset(*m_begin);
        if (m_begin->step() != SQLITE_DONE) {
            return std::nullopt; // busy: this read goes without the index
        }
    }
    // Clearing the cache and the generation drops anything loaded under the aborted transaction,
    // so the next lookup reads the tables afresh.
    auto rollback = [this] {
        SqliteReset reset(*m_rollback);
        m_rollback->step();
        m_indexedFields.clear();
        m_indexGeneration = -1;
        return std::nullopt;
    };
    // Another program may have indexed it meanwhile.
    checkIndexGeneration();
    const auto *fields = indexedFields(collection);
    if (!fields) {
        return rollback();
    }
    std::optional<qint64> field;
    if (auto it = fields->constFind(name); it != fields->constEnd()) {
        field = *it;
    } else {
        {
            SqliteReset reset(*m_insertField);
            m_insertField->bind(1, collection).bind(2, name);
            // The insert yields the new field's number as a result row, not SQLITE_DONE.
            if (m_insertField->step() != SQLITE_ROW) {
                return rollback();
            }
            field = m_insertField->columnInt(0);
        }
        std::vector<IndexRow> rows;
        {
            SqliteReset reset(*m_selectDocs);
            m_selectDocs->bind(1, collection);
            int rc;
            while ((rc = m_selectDocs->step()) == SQLITE_ROW) {
                // A document that cannot be read has no fields to find (reads skip it too).
                const auto data = ValueCodec::decodeMap(m_selectDocs->columnBlob(1));
                if (!data) {
                    continue;
                }
                if (auto value = data->find(name); value != data->end()) {
                    // Each row holds the field number, the value's type order as rank, its index
                    // key and the document's integer key from column 0; documents without the
                    // field get no row.
                    rows.push_back({*field, value->second.typeOrder(),
                                    SqliteIndexKey::of(value->second), m_selectDocs->columnInt(0)});
                }
            }
            if (rc != SQLITE_DONE) {
                return rollback();
            }
        }
        // Bumping the generation tells other writers to reload their field lists and write rows
        // for this field too.
        SqliteReset reset(*m_bumpIndexGeneration);
        if (!insertIndexRows(rows) || m_bumpIndexGeneration->step() != SQLITE_DONE) {
            return rollback();
        }
    }
    {
        SqliteReset reset(*m_commit);
        if (m_commit->step() != SQLITE_DONE) {
            return rollback();
        }
    }
    return field;
}

bool SqliteEngine::insertIndexRows(std::vector<IndexRow> &rows) {
    // In the index's own order, so that each row lands beside the one before: a large batch
    // appends to the B-tree's pages instead of touching one page per field per document.
    std::sort(rows.begin(), rows.end(), [](const IndexRow &a, const IndexRow &b) {
        // Compares in the index's primary-key order: field, rank, value, doc.
        if (a.field != b.field) {
            return a.field < b.field;
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        if (a.value < b.value) {
            return true;
        }
        if (b.value < a.value) {
            return false;
        }
        return a.doc < b.doc;
    });
    for (const IndexRow &row : rows) {
        // bindIndexKey binds row.value without a copy; the reset at the end of each pass runs
        // while that row is still alive.
        SqliteReset reset(*m_insertIndex);
        m_insertIndex->bind(1, row.field)
            .bind(2, qint64(row.rank))
            .bindIndexKey(3, row.value)
            .bind(4, row.doc);
        if (m_insertIndex->step() != SQLITE_DONE) {
            return false;
        }
    }
    return true;
}

} // namespace vendara
