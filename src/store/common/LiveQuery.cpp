/*
 * Keeps one live query's result set sorted in the query's order, with m_byId mapping each
 * identifier to its stored snapshot, and turns incoming document states into change lists with
 * indices. reset() delivers the first full snapshot; later it turns a fresh full read into
 * per-document states that go through apply(). apply() sorts each state into removal, addition or
 * modification, then edits m_documents in place so that each reported index is valid at the moment
 * of its change. apply() delivers nothing until reset() has run once.
 */
#include "store/common/LiveQuery.h"

#include <QSet>

#include <algorithm>

namespace vendara {

// Finds a document already in the list by binary search, so `document` must carry the sort keys it
// was inserted with (the stored snapshot, not a newer state); the assert checks that the position
// found holds the same identifier.
int LiveQuery::indexOf(const DocumentSnapshot &document) const {
    auto it = std::lower_bound(m_documents.begin(), m_documents.end(), document, Less{&m_query});
    Q_ASSERT(it != m_documents.end() && it->id() == document.id());
    return int(it - m_documents.begin());
}

// lower_bound places the new entry before any entry of equal rank, and the position it returns is
// reported as the change's new index.
int LiveQuery::insertSorted(const DocumentSnapshot &document) {
    auto it = std::lower_bound(m_documents.begin(), m_documents.end(), document, Less{&m_query});
    const int index = int(it - m_documents.begin());
    m_documents.insert(it, document);
    return index;
}

QuerySnapshot LiveQuery::snapshot(std::vector<DocumentChange> changes) const {
    QuerySnapshot result;
    result.documents = m_documents;
    result.changes = std::move(changes);
    return result;
}

std::optional<QuerySnapshot> LiveQuery::reset(std::vector<DocumentSnapshot> fresh) {
    // Filtering and projecting here means m_documents and the changes hold only matching
    // documents, in the shape the listener asked for.
    std::erase_if(fresh, [this](const DocumentSnapshot &d) { return !m_query.matches(d); });
    for (DocumentSnapshot &document : fresh) {
        document = m_query.project(std::move(document));
    }
    if (!m_delivered) {
        m_delivered = true;
        std::sort(fresh.begin(), fresh.end(), Less{&m_query});
        m_documents = std::move(fresh);
        std::vector<DocumentChange> changes;
        changes.reserve(m_documents.size());
        // First delivery: every document is Added with no old index (-1) and its position in the
        // sorted list as new index, e.g. three documents give new indices 0, 1 and 2.
        for (size_t i = 0; i < m_documents.size(); ++i) {
            m_byId.insert(m_documents[i].id(), m_documents[i]);
            changes.push_back({DocumentChange::Added, m_documents[i], -1, int(i)});
        }
        return snapshot(std::move(changes));
    }
    // Documents that left the set are reported as deleted; the rest as their new state.
    std::vector<DocumentSnapshot> states = fresh;
    QSet<QString> present;
    for (const auto &d : fresh) {
        present.insert(d.id());
    }
    for (const auto &d : m_documents) {
        if (!present.contains(d.id())) {
            // An identifier with an empty value is handed to apply() as that document's deleted
            // state.
            states.emplace_back(d.id(), Value());
        }
    }
    return apply(states);
}

std::optional<QuerySnapshot> LiveQuery::apply(const DocumentSnapshot &document) {
    return apply(std::vector<DocumentSnapshot>{document});
}

std::optional<QuerySnapshot> LiveQuery::apply(const std::vector<DocumentSnapshot> &documents) {
    if (!m_delivered) {
        return std::nullopt; // the first snapshot comes from reset()
    }
    // Work out what each document does to the set, then apply removals first and the rest in
    // the query's order, so that every index refers to the list as it stands at that change.
    std::vector<DocumentSnapshot> removed;
    std::vector<std::pair<DocumentSnapshot, std::optional<DocumentSnapshot>>> upserts;
    for (const DocumentSnapshot &changed : documents) {
        // A change to a field the query leaves out changes nothing here.
        const DocumentSnapshot document = m_query.project(changed);
        auto old = m_byId.constFind(document.id());
        const bool wasIn = old != m_byId.constEnd();
        const bool isIn = m_query.matches(document);
        // Four cases per document: it left the set (removed, found again by its stored snapshot);
        // it entered the set (added); it stayed but its projected data or pending-writes flag
        // differs (modified); or anything else, which yields no change.
        if (wasIn && !isIn) {
            removed.push_back(*old);
        } else if (isIn && !wasIn) {
            upserts.emplace_back(document, std::nullopt);
        } else if (isIn && wasIn &&
                   (!(old->data() == document.data()) ||
                    old->hasPendingWrites() != document.hasPendingWrites())) {
            upserts.emplace_back(document, *old);
        }
    }
    // Nothing in the batch changed the visible set, so no snapshot is delivered.
    if (removed.empty() && upserts.empty()) {
        return std::nullopt;
    }
    std::sort(removed.begin(), removed.end(), Less{&m_query});
    std::sort(upserts.begin(), upserts.end(),
              [this](const auto &a, const auto &b) { return m_query.lessThan(a.first, b.first); });

    std::vector<DocumentChange> changes;
    changes.reserve(removed.size() + upserts.size());
    // Removals run in query order, and each index is taken after the earlier removals: removing B
    // and D from [A,B,C,D] reports 1, then 2.
    for (const DocumentSnapshot &old : removed) {
        const int index = indexOf(old);
        m_documents.erase(m_documents.begin() + index);
        m_byId.remove(old.id());
        changes.push_back({DocumentChange::Removed, old, index, -1});
    }
    // A modified document is first erased at its old position, found with the stored snapshot,
    // then reinserted where its new state sorts, so oldIndex and newIndex may differ. m_byId is
    // overwritten so that later lookups use the new sort keys.
    for (const auto &[document, old] : upserts) {
        int oldIndex = -1;
        if (old) {
            oldIndex = indexOf(*old);
            m_documents.erase(m_documents.begin() + oldIndex);
        }
        const int newIndex = insertSorted(document);
        m_byId.insert(document.id(), document);
        changes.push_back(
            {old ? DocumentChange::Modified : DocumentChange::Added, document, oldIndex, newIndex});
    }
    return snapshot(std::move(changes));
}

} // namespace vendara
