#pragma once

#include "model/Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vendara {

struct StoreError {
    // Unavailable: the store could not be reached (or the connection broke) before it decided;
    // the write may be tried again.
    enum class Code {
        Other,
        NotFound,
        AlreadyExists,
        FailedPrecondition,
        InvalidArgument,
        Unavailable
    };
    QString description;
    Code code = Code::Other;
};

struct CollectionRef {
    QString path;
};

struct DocumentRef {
    QString collection;
    QString id;
    QString path() const { return collection + QLatin1Char('/') + id; }
    bool operator==(const DocumentRef &) const = default;
};

// One document as read: its identifier and its fields. `data` is a map when the document
// exists and null when it does not.
class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(QString id, Value data)
        : m_id(std::move(id))
        , m_data(std::move(data)) {}

    const QString &id() const { return m_id; }
    bool exists() const { return m_data.map() != nullptr; }
    const Value &data() const { return m_data; }
    const Value::Map &fields() const;

    // The value of a top-level field, or nullptr when the field is absent.
    const Value *field(const QString &name) const;
    const Value *field(QLatin1String name) const;

    // True while this tablet's own changes to the document wait to be sent to the shared
    // store: what shows is this tablet's view, not yet the clinic's.
    bool hasPendingWrites() const { return m_pending; }
    void setHasPendingWrites(bool pending) { m_pending = pending; }
    // A document listener's snapshot taken from this tablet's copy of the store's last results
    // while the store is out of reach (see QuerySnapshot::isFromCache).
    bool isFromCache() const { return m_fromCache; }
    void setFromCache(bool fromCache) { m_fromCache = fromCache; }

    bool operator==(const DocumentSnapshot &) const = default;

private:
    QString m_id;
    Value m_data;
    bool m_pending = false;
    bool m_fromCache = false;
};

struct DocumentChange {
    enum Kind { Added = 0, Modified = 1, Removed = 2 };
    Kind kind = Added;
    DocumentSnapshot document;
    int oldIndex = -1; // position before the change; -1 for added
    int newIndex = -1; // position after the change; -1 for removed
};

// The result of a query at one moment, in the query's order, with the changes since the
// previous snapshot of the same listener (every document is "added" in the first).
struct QuerySnapshot {
    std::vector<DocumentSnapshot> documents;
    std::vector<DocumentChange> changes;
    // Stored documents of a one-time read that could not be read and were left out.
    std::size_t damaged = 0;
    // Some of the documents (or documents this tablet removed from the result) carry changes
    // that have not reached the shared store yet.
    bool hasPendingWrites = false;
    // The results are this tablet's copy of the last ones the store gave, shown while the
    // store cannot be reached; the store's own replace them when it is back.
    bool isFromCache = false;

    const std::vector<DocumentChange> &documentChanges() const { return changes; }
};

// What a listener or read asks for. Results are ordered by the range or order field (by
// type, then value), then by document identifier.
struct Query {
    enum class Kind { Collection, Range, Ordered, Document };
    Kind kind = Kind::Collection;
    QString collection;
    QString field;      // Range, Ordered
    Value lower, upper; // Range: lower inclusive, upper exclusive
    bool ascending = true;
    QString documentId; // Document
    // Only these top-level fields of each document, plus the range or order field; empty:
    // every field. A screen that shows a few fields of many documents reads no more.
    QStringList fields;

    bool matches(const DocumentSnapshot &document) const;
    // The document as this query returns it: only the chosen fields when there is a choice.
    DocumentSnapshot project(DocumentSnapshot document) const;
    // Strict weak order of the query's results: true when `a` comes before `b`.
    bool lessThan(const DocumentSnapshot &a, const DocumentSnapshot &b) const;
};

// How many documents of `collection` have `field` in each range [bounds[i], bounds[i + 1]),
// counted in the store's field index without reading the documents: bounds.size() - 1 counts.
// The bounds ascend and are all timestamps, all integers within +-2^53, or all texts under
// 64 UTF-8 bytes (what every backend counts exactly).
struct CountQuery {
    QString collection;
    QString field;
    std::vector<Value> bounds;
    bool operator==(const CountQuery &) const = default;
};

} // namespace vendara
