#pragma once

#include "model/Document.h"
#include "model/WriteBatch.h"
#include "store/common/LiveQuery.h"

#include <QHash>

#include <optional>
#include <vector>

namespace vendara {

// What this tablet's listeners see while some of its changes have not reached the shared
// store: the store's last results with those changes laid over them, each changed document
// flagged as pending. Keeps, per listener, the store's results and what was delivered, so that
// every delivery carries the difference from the one before. While nothing is pending the
// store's snapshots pass through unchanged. Main thread only.
class PendingOverlay {
public:
    using Pending = std::vector<const WriteBatch *>; // oldest first

    void addListener(quint64 listenerId, const Query &query);
    void removeListener(quint64 listenerId);

    // The store's new results for a listener. Returns what the listener gets, if anything.
    std::optional<QuerySnapshot> storeSnapshot(quint64 listenerId, const QuerySnapshot &snapshot,
                                               const Pending &pending);
    // The tablet's copy of the store's last results for a listener that has had nothing from
    // the store yet (it is out of reach): what the listener gets, flagged as from the cache,
    // or nullopt when the store's own results came first. The store's results, when they come,
    // are delivered as the difference from these.
    std::optional<QuerySnapshot> cachedSnapshot(quint64 listenerId,
                                                std::vector<DocumentSnapshot> documents,
                                                const Pending &pending);
    // Whether the listener has had the store's own results.
    bool hasStoreResults(quint64 listenerId) const;
    // One document as this tablet sees it (the store's last known state with the pending
    // changes laid over), for reads while the store is out of reach; nullopt when no listener
    // has had it.
    std::optional<DocumentSnapshot> document(const DocumentRef &ref, const Pending &pending) const;

    // The pending changes are not the same any more: what each listener gets now.
    std::vector<std::pair<quint64, QuerySnapshot>> pendingChanged(const Pending &pending);

private:
    struct View {
        Query query;
        bool hasStore = false;  // the store's first results came (or the cache's copy)
        bool fromCache = false; // `store` is the cache's copy, not yet the store's own
        bool delivered = false; // the listener has had its first snapshot
        std::vector<DocumentSnapshot> store;
        QHash<QString, qsizetype> storeIndex; // id -> position in `store`
        std::optional<LiveQuery> shown;       // what was delivered, while overlaid or cached
        bool shownPending = false;
        bool shownFromCache = false;
    };
    static void setStore(View &view, std::vector<DocumentSnapshot> documents);
    std::optional<QuerySnapshot> overlay(View &view, const Pending &pending);
    // The store's last known state of a document, from any listener's results.
    std::optional<DocumentSnapshot> known(const DocumentRef &ref) const;

    QHash<quint64, View> m_views;
};

} // namespace vendara
