#pragma once

#include "model/Document.h"

#include <QHash>

#include <optional>
#include <vector>

namespace vendara {

// The result set of one live query, kept in the query's order, and the diff that turns it
// into a newer one. Shared by the backends: each feeds it documents and passes the snapshot
// it returns to the listener.
class LiveQuery {
public:
    explicit LiveQuery(Query query)
        : m_query(std::move(query)) {}

    const Query &query() const { return m_query; }
    const std::vector<DocumentSnapshot> &documents() const { return m_documents; }

    // Replaces the whole result set with `fresh` (any order). Returns the snapshot to deliver:
    // always for the first call (every document added), afterwards only when something
    // changed.
    std::optional<QuerySnapshot> reset(std::vector<DocumentSnapshot> fresh);

    // One document's new state (`document.exists()` false when deleted). Returns a snapshot
    // when the result set changed.
    std::optional<QuerySnapshot> apply(const DocumentSnapshot &document);

    // Several documents' new states at once (one delivery for the batch).
    std::optional<QuerySnapshot> apply(const std::vector<DocumentSnapshot> &documents);

private:
    struct Less {
        const Query *query;
        bool operator()(const DocumentSnapshot &a, const DocumentSnapshot &b) const {
            return query->lessThan(a, b);
        }
    };
    int indexOf(const DocumentSnapshot &document) const;
    int insertSorted(const DocumentSnapshot &document);
    QuerySnapshot snapshot(std::vector<DocumentChange> changes) const;

    Query m_query;
    std::vector<DocumentSnapshot> m_documents; // in the query's order
    QHash<QString, DocumentSnapshot> m_byId;
    bool m_delivered = false;
};

} // namespace vendara
