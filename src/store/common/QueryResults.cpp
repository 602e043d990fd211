/*
 * Collects one query's rows from a backend callback into filtered, sorted snapshots. The same id
 * and bytes buffers are reused for each row. A row that fails to decode is logged and counted, and
 * the read goes on; then documents the query does not match are dropped and the rest are put in
 * the query's order.
 */
#include "store/common/QueryResults.h"

#include "model/ValueCodec.h"
#include "platform/base/Console.h"

#include <algorithm>

namespace vendara {

std::vector<DocumentSnapshot>
queryResults(const Query &query, const std::function<bool(QString &id, QByteArray &bytes)> &next,
             std::size_t *damaged, std::size_t expected) {
    std::vector<DocumentSnapshot> documents;
    documents.reserve(expected);
    QString id;
    QByteArray bytes;
    while (next(id, bytes)) {
        // With a projection only the chosen fields are built; the rest is stepped over.
        auto data = query.fields.isEmpty() ? ValueCodec::decodeMap(bytes)
                                           : ValueCodec::decodeFields(bytes, query.fields);
        if (!data) {
            Console::line(QStringLiteral("Error : %1/%2 is damaged in the store and is skipped")
                              .arg(query.collection, id));
            if (damaged) {
                ++*damaged;
            }
            continue;
        }
        documents.emplace_back(id, Value(std::move(*data)));
    }
    std::erase_if(documents, [&](const DocumentSnapshot &d) { return !query.matches(d); });
    auto less = [&](const DocumentSnapshot &a, const DocumentSnapshot &b) {
        return query.lessThan(a, b);
    };
    // Rows that already arrive in query order are left as they are; otherwise stable_sort keeps
    // the backend's order among documents that rank equal.
    if (!std::is_sorted(documents.begin(), documents.end(), less)) {
        std::stable_sort(documents.begin(), documents.end(), less);
    }
    return documents;
}

} // namespace vendara
