#include "store/sqlite/SqliteEngine.h"

#include "model/ValueCodec.h"
#include "store/common/QueryResults.h"

#include <sqlite3.h>

#include <algorithm>

namespace vendara {

std::optional<std::vector<DocumentSnapshot>> SqliteEngine::read(const Query &query, QString *error,
                                                                std::size_t *damaged) {
    SqliteStatement *statement = nullptr;
    switch (query.kind) {
    case Query::Kind::Document:
        statement = m_selectOne.get();
        statement->bind(1, query.collection).bind(2, query.documentId);
        break;
    case Query::Kind::Collection:
        statement = m_selectCollection.get();
        statement->bind(1, query.collection);
        break;
    case Query::Kind::Ordered:
    case Query::Kind::Range: {
        const auto field = indexedField(query.collection, query.field);
        if (!field) {
            // No index of this field (yet): every document of the collection, tested below.
            statement = m_selectCollection.get();
            statement->bind(1, query.collection);
            break;
        }
        if (query.kind == Query::Kind::Ordered) {
            statement = m_selectOrdered.get();
            statement->bind(1, *field);
            break;
        }
        const int rank = query.lower.typeOrder();
        // Nulls, arrays and maps have no indexed value: take every field of that type and
        // let the query decide.
        const bool indexed = rank >= 1 && rank <= 5;
        statement = indexed ? m_selectRange.get() : m_selectRankOnly.get();
        statement->bind(1, *field).bind(2, qint64(rank));
        if (indexed) {
            statement->bindIndexValue(3, query.lower).bindIndexValue(4, query.upper);
        }
        break;
    }
    }
    SqliteReset reset(*statement);
    // Sized as the last read of many on this connection's thread (up to a few thousand):
    // growing a day's results step by step makes the allocator sweep its small free blocks
    // at each step.
    thread_local std::size_t lastSize = 0;
    const bool many = query.kind != Query::Kind::Document;
    int rc = SQLITE_DONE;
    std::size_t rows = 0;
    // Decoded in place: every value built is a copy.
    auto documents = queryResults(
        query,
        [&](QString &id, QByteArray &bytes) {
            if ((rc = statement->step()) != SQLITE_ROW) {
                return false;
            }
            ++rows;
            id = statement->columnText(0);
            bytes = statement->columnBlobView(1);
            return true;
        },
        damaged, many ? std::min<std::size_t>(lastSize, 4096) : 0);
    if (rc != SQLITE_DONE) {
        if (error) {
            *error = failure();
        }
        return std::nullopt;
    }
    if (many) {
        lastSize = rows;
    }
    return documents;
}

std::optional<DocumentSnapshot> SqliteEngine::readDocument(const QString &collection,
                                                           const QString &id) {
    SqliteReset reset(*m_selectOne);
    m_selectOne->bind(1, collection).bind(2, id);
    const int rc = m_selectOne->step();
    if (rc == SQLITE_DONE) {
        return DocumentSnapshot(id, Value());
    }
    if (rc != SQLITE_ROW) {
        return std::nullopt;
    }
    auto data = ValueCodec::decode(m_selectOne->columnBlob(1));
    if (!data || !data->map()) {
        return DocumentSnapshot(id, Value());
    }
    return DocumentSnapshot(id, std::move(*data));
}

} // namespace vendara
