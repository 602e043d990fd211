/*
 * Counts documents per value range of one field, both for one-off requests and for count
 * listeners. count() turns n bounds into n - 1 ranges. It fills them either from one SQL statement
 * over the field index or, when there is no index, by reading the span's documents and placing
 * each value. listenCounts() stores the first result, and recount() compares later results against
 * it, delivering only the ones that differ.
 */
#include "store/sqlite/SqliteEngine.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <algorithm>

namespace vendara {

namespace {

QString jsonArray(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<std::vector<qint64>> SqliteEngine::count(const CountQuery &query, QString *error) {
    // n bounds give n - 1 ranges, each starting at zero, so a range that no row reports stays
    // zero.
    std::vector<qint64> counts(query.bounds.size() - 1, 0);
    const auto field = indexedField(query.collection, query.field);
    if (!field) {
        // No index of the field and none can be made now (a read-only or busy store): the
        // documents of the whole span, placed by their value.
        Query span;
        span.kind = Query::Kind::Range;
        span.collection = query.collection;
        span.field = query.field;
        span.lower = query.bounds.front();
        span.upper = query.bounds.back();
        span.fields = {query.field};
        auto documents = read(span, error);
        if (!documents) {
            return std::nullopt;
        }
        for (const DocumentSnapshot &document : *documents) {
            const Value &value = *document.field(query.field);
            // upper_bound finds the first bound above the value, and the range is the one just
            // before it. With bounds [0, 10, 20], value 10 lands at index 2, giving range 1; value
            // 0 lands at index 1, giving range 0.
            const auto after = std::upper_bound(query.bounds.begin(), query.bounds.end(), value);
            ++counts[size_t(after - query.bounds.begin() - 1)];
        }
        return counts;
    }
    QJsonArray bounds;
    // Bounds are written in the form the index holds them: timestamps as microseconds, integers as
    // numbers, and everything else as text.
    for (const Value &bound : query.bounds) {
        switch (bound.type()) {
        case Value::Type::Timestamp:
            bounds.append(QJsonValue(bound.toTimestamp()->micros));
            break;
        case Value::Type::Integer:
            bounds.append(QJsonValue(*bound.toInteger()));
            break;
        default:
            bounds.append(*bound.toString());
            break;
        }
    }
    SqliteStatement &statement = *m_countRanges;
    SqliteReset reset(statement);
    statement.bind(1, *field)
        .bind(2, qint64(query.bounds.front().typeOrder()))
        .bind(3, jsonArray(bounds));
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
        // Range numbers come from the json_each keys; the check keeps an unexpected number from
        // writing past the vector.
        const qint64 range = statement.columnInt(0);
        if (range >= 0 && range < qint64(counts.size())) {
            counts[size_t(range)] = statement.columnInt(1);
        }
    }
    if (rc != SQLITE_DONE) {
        if (error) {
            *error = failure();
        }
        return std::nullopt;
    }
    return counts;
}

void SqliteEngine::listenCounts(quint64 listenerId, const CountQuery &query) {
    QString error;
    auto counts = count(query, &error);
    if (!counts) {
        if (m_sinks.error) {
            m_sinks.error(listenerId, StoreError{error});
        }
        return;
    }
    // The counts are kept so that recount() can tell whether a later result differs.
    m_liveCounts.insert(listenerId, {query, *counts});
    if (m_sinks.counts) {
        m_sinks.counts(listenerId, std::move(*counts));
    }
}

void SqliteEngine::recount(const QSet<QString> &collections) {
    for (auto it = m_liveCounts.begin(); it != m_liveCounts.end(); ++it) {
        // An empty set means every count listener.
        if (!collections.isEmpty() && !collections.contains(it->query.collection)) {
            continue;
        }
        QString error;
        auto counts = count(it->query, &error);
        if (!counts) {
            if (m_sinks.error) {
                m_sinks.error(it.key(), StoreError{error});
            }
            continue;
        }
        // Unchanged counts are not delivered again.
        if (*counts != it->counts) {
            it->counts = *counts;
            if (m_sinks.counts) {
                m_sinks.counts(it.key(), std::move(*counts));
            }
        }
    }
}

} // namespace vendara
