#pragma once

#include "model/Document.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace vendara {

// The end of every backend's read of a query. `next` hands over the stored rows one at a time
// (the document's identifier and its encoded fields) and returns false after the last. Each
// row is decoded, only the query's fields when it has a projection; a row that cannot be
// decoded is said on the console, counted in `damaged` (when given) and left out. The index
// only narrows: what the query does not match goes, and the rest is put in the query's order.
// `expected`: how many rows to make room for.
std::vector<DocumentSnapshot>
queryResults(const Query &query, const std::function<bool(QString &id, QByteArray &bytes)> &next,
             std::size_t *damaged, std::size_t expected = 0);

} // namespace vendara
