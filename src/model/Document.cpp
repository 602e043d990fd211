/*
 * Reads fields out of document snapshots and holds the query rules used on results: matches
 * decides whether a document belongs to a query, project trims it to the chosen fields, and
 * lessThan orders the results. A query's results are filtered by matches, trimmed by project and
 * sorted by lessThan.
 */
#include "model/Document.h"

#include <algorithm>

namespace vendara {

const Value::Map &DocumentSnapshot::fields() const {
    // A missing document's fields read as this shared empty map, so callers can iterate without
    // checking exists() first.
    static const Value::Map empty;
    const Value::Map *map = m_data.map();
    return map ? *map : empty;
}

const Value *DocumentSnapshot::field(const QString &name) const {
    const Value::Map *map = m_data.map();
    if (!map) {
        return nullptr;
    }
    auto it = map->find(name);
    return it == map->end() ? nullptr : &it->second;
}

const Value *DocumentSnapshot::field(QLatin1String name) const {
    const Value::Map *map = m_data.map();
    if (!map) {
        return nullptr;
    }
    auto it = map->find(name);
    return it == map->end() ? nullptr : &it->second;
}

bool Query::matches(const DocumentSnapshot &document) const {
    // A missing document matches no query, not even a Document query for its own identifier.
    if (!document.exists()) {
        return false;
    }
    switch (kind) {
    case Kind::Collection:
        return true;
    case Kind::Document:
        return document.id() == documentId;
    case Kind::Ordered:
        return document.field(field) != nullptr;
    case Kind::Range: {
        const Value *value = document.field(field);
        // Only values of the bounds' type fall in a range: a date stored as text never
        // matches a timestamp range.
        if (!value || value->typeOrder() != lower.typeOrder() ||
            value->typeOrder() != upper.typeOrder()) {
            return false;
        }
        // Lower bound inclusive, upper exclusive: with bounds 10 and 20, a value of 10 matches and
        // 20 does not.
        return *value >= lower && *value < upper;
    }
    }
    return false;
}

DocumentSnapshot Query::project(DocumentSnapshot document) const {
    if (fields.isEmpty() || !document.exists()) {
        return document;
    }
    const Value::Map &all = document.fields();
    // Already projected (as a backend reads it): nothing to copy.
    if (std::all_of(all.begin(), all.end(),
                    [this](const auto &entry) { return fields.contains(entry.first); })) {
        return document;
    }
    Value::Map chosen;
    for (const QString &name : fields) {
        if (auto it = all.find(name); it != all.end()) {
            chosen.insert(*it);
        }
    }
    DocumentSnapshot projected(document.id(), Value(std::move(chosen)));
    // The new snapshot starts with the pending flag off, so it is copied across.
    projected.setHasPendingWrites(document.hasPendingWrites());
    return projected;
}

bool Query::lessThan(const DocumentSnapshot &a, const DocumentSnapshot &b) const {
    if (kind == Kind::Range || kind == Kind::Ordered) {
        // A document without the field compares as a default Value, so it still takes a fixed
        // place in the order.
        static const Value missing;
        const Value *x = a.field(field);
        const Value *y = b.field(field);
        const auto c = (x ? *x : missing) <=> (y ? *y : missing);
        if (c != 0) {
            return ascending ? c < 0 : c > 0;
        }
    }
    // Ties, and every Collection or Document query, fall back to identifier order.
    return a.id() < b.id();
}

} // namespace vendara
