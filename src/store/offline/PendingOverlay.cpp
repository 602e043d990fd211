/*
 * Lays this tablet's unsent writes over each listener's last results from the store. Each View
 * keeps those results with an id index. overlay() replays the pending writes, oldest first, onto
 * copies of the documents they touch, builds the document list, and diffs it against what was
 * delivered through the `shown` LiveQuery. storeSnapshot() and cachedSnapshot() set the base
 * results; pendingChanged() re-overlays every view. known() lets a write to a document outside one
 * listener's results start from another listener's copy.
 */
#include "store/offline/PendingOverlay.h"

#include "model/DocumentWrite.h"

#include <QSet>

#include <algorithm>

namespace vendara {

namespace {

using Operation = WriteBatch::Operation;

// A Document query takes only its own id. Any other kind takes every document of the collection;
// its filters and ordering are not checked here.
bool concerns(const Query &query, const DocumentRef &ref) {
    return ref.collection == query.collection &&
           (query.kind != Query::Kind::Document || ref.id == query.documentId);
}

// One write laid over a document's fields, by the store's own rules. False when the rules
// refuse it here (the store decides when it gets it).
bool layOver(const Operation &operation, std::optional<Value::Map> &fields) {
    // An unset fields value means the document does not exist; Delete is never refused.
    std::optional<StoreError> refused;
    switch (operation.kind) {
    case Operation::Kind::Set:
    case Operation::Kind::Merge:
        refused = applySetWrite(operation.ref, fields, operation.fields,
                                operation.kind == Operation::Kind::Merge, false);
        break;
    case Operation::Kind::Create:
        refused = applySetWrite(operation.ref, fields, operation.fields, false, true);
        break;
    case Operation::Kind::Update:
        refused = applyUpdateWrite(operation.ref, fields, operation.updates, nullptr);
        break;
    case Operation::Kind::UpdateIf:
        refused = applyUpdateWrite(operation.ref, fields, operation.updates, &operation.expected);
        break;
    case Operation::Kind::Delete:
        fields.reset();
        break;
    }
    return !refused;
}

} // namespace

void PendingOverlay::addListener(quint64 listenerId, const Query &query) {
    View view;
    view.query = query;
    m_views.insert(listenerId, std::move(view));
}

void PendingOverlay::removeListener(quint64 listenerId) {
    m_views.remove(listenerId);
}

// The first view of the same collection that holds the id answers. QHash order is unspecified, so
// when several views hold it, which copy is used is not fixed.
std::optional<DocumentSnapshot> PendingOverlay::known(const DocumentRef &ref) const {
    for (const View &view : m_views) {
        if (view.query.collection != ref.collection) {
            continue;
        }
        auto at = view.storeIndex.constFind(ref.id);
        if (at != view.storeIndex.constEnd()) {
            return view.store[size_t(*at)];
        }
    }
    return std::nullopt;
}

// A document that no listener has seen gives nullopt, even when a pending Set would create it.
std::optional<DocumentSnapshot> PendingOverlay::document(const DocumentRef &ref,
                                                         const Pending &pending) const {
    const std::optional<DocumentSnapshot> stored = known(ref);
    if (!stored) {
        return std::nullopt;
    }
    std::optional<Value::Map> fields;
    if (stored->exists()) {
        fields = stored->fields();
    }
    bool touched = false;
    for (const WriteBatch *batch : pending) {
        for (const Operation &operation : batch->operations()) {
            if (operation.ref == ref && layOver(operation, fields)) {
                touched = true;
            }
        }
    }
    // The Value is empty when the pending writes deleted the document or it never existed.
    DocumentSnapshot document(ref.id, fields ? Value(*fields) : Value());
    document.setHasPendingWrites(touched);
    return document;
}

std::optional<QuerySnapshot> PendingOverlay::storeSnapshot(quint64 listenerId,
                                                           const QuerySnapshot &snapshot,
                                                           const Pending &pending) {
    auto it = m_views.find(listenerId);
    if (it == m_views.end()) {
        // A listener this overlay does not know gets the store's snapshot unchanged.
        return snapshot;
    }
    View &view = *it;
    // This must run before setStore(): `shown` is seeded with the results the listener already
    // has, so what follows is delivered as the difference from them.
    if (!view.shown && view.delivered && !pending.empty()) {
        // The listener has the store's previous results as they were: what it gets now is
        // told from those.
        view.shown.emplace(view.query);
        view.shown->reset(view.store);
    }
    view.fromCache = false;
    setStore(view, snapshot.documents);
    // Nothing pending and nothing overlaid before, so the snapshot passes through.
    if (!view.shown && pending.empty()) {
        view.delivered = true;
        return snapshot; // what was delivered is the store's previous snapshot
    }
    return overlay(view, pending);
}

std::optional<QuerySnapshot> PendingOverlay::cachedSnapshot(quint64 listenerId,
                                                            std::vector<DocumentSnapshot> documents,
                                                            const Pending &pending) {
    auto it = m_views.find(listenerId);
    // Cached results are used only before any base exists; once the store's or the cache's results
    // are in, they win.
    if (it == m_views.end() || it->hasStore) {
        return std::nullopt;
    }
    it->fromCache = true;
    setStore(*it, std::move(documents));
    return overlay(*it, pending);
}

bool PendingOverlay::hasStoreResults(quint64 listenerId) const {
    auto it = m_views.constFind(listenerId);
    return it != m_views.constEnd() && it->hasStore && !it->fromCache;
}

// The index is rebuilt in full, because positions shift whenever the results change.
void PendingOverlay::setStore(View &view, std::vector<DocumentSnapshot> documents) {
    view.hasStore = true;
    view.store = std::move(documents);
    view.storeIndex.clear();
    for (qsizetype i = 0; i < qsizetype(view.store.size()); ++i) {
        view.storeIndex.insert(view.store[size_t(i)].id(), i);
    }
}

std::vector<std::pair<quint64, QuerySnapshot>>
PendingOverlay::pendingChanged(const Pending &pending) {
    std::vector<std::pair<quint64, QuerySnapshot>> deliveries;
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        if (auto snapshot = overlay(*it, pending)) {
            deliveries.emplace_back(it.key(), std::move(*snapshot));
        }
    }
    return deliveries;
}

std::optional<QuerySnapshot> PendingOverlay::overlay(View &view, const Pending &pending) {
    if (!view.hasStore) {
        return std::nullopt; // its first snapshot is the store's
    }
    // The documents as this tablet sees them: the store's, with each pending write applied
    // in the order it was made.
    QHash<QString, std::optional<Value::Map>> changed;
    QSet<QString> touched;
    for (const WriteBatch *batch : pending) {
        for (const Operation &operation : batch->operations()) {
            if (!concerns(view.query, operation.ref)) {
                continue;
            }
            const QString &id = operation.ref.id;
            // The first write to an id starts from this view's copy, or else from another
            // listener's through known().
            auto current = changed.find(id);
            if (current == changed.end()) {
                std::optional<Value::Map> fields;
                auto at = view.storeIndex.constFind(id);
                std::optional<DocumentSnapshot> stored =
                    at != view.storeIndex.constEnd() ? std::optional(view.store[size_t(*at)])
                                                     : known(operation.ref);
                if (stored && stored->exists()) {
                    fields = stored->fields();
                } else if (!stored && operation.kind != Operation::Kind::Set &&
                           operation.kind != Operation::Kind::Create &&
                           operation.kind != Operation::Kind::Delete) {
                    // Neither in these results nor known elsewhere: a partial change of it
                    // cannot be shown until the store has it.
                    continue;
                }
                // This is stored even when the document is absent, so a later write in the same
                // pass continues from that state.
                current = changed.insert(id, fields);
            }
            if (layOver(operation, *current)) {
                touched.insert(id);
            }
        }
    }
    std::vector<DocumentSnapshot> documents;
    documents.reserve(view.store.size() + size_t(changed.size()));
    // The store's untouched documents come first, then the changed ones that still exist. A
    // document deleted by a pending write drops out.
    for (const DocumentSnapshot &document : view.store) {
        if (!changed.contains(document.id())) {
            documents.push_back(document);
        }
    }
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
        if (*it) {
            DocumentSnapshot document(it.key(), Value(**it));
            document.setHasPendingWrites(touched.contains(it.key()));
            documents.push_back(std::move(document));
        }
    }
    // A touched id counts as pending if it was in the store's results, which covers a pending
    // delete, or is in the new list. A document created and then deleted by pending writes does
    // not count.
    bool anyPending = false;
    for (const QString &id : std::as_const(touched)) {
        if (view.storeIndex.contains(id) ||
            std::any_of(documents.begin(), documents.end(),
                        [&](const DocumentSnapshot &d) { return d.id() == id; })) {
            anyPending = true;
            break;
        }
    }
    if (!view.shown) {
        view.shown.emplace(view.query);
        if (view.delivered) {
            view.shown->reset(view.store); // until now it had the store's results as they are
        }
    }
    // The listener's first snapshot (every document added) when it has had none.
    view.delivered = true;
    // When reset gives no snapshot, the code treats the documents as unchanged from the last
    // delivery.
    std::optional<QuerySnapshot> snapshot = view.shown->reset(std::move(documents));
    // Shown is the store's own results: its snapshots pass through from here on. A cached
    // copy is kept to tell the store's results from when they come.
    const bool passThrough = touched.isEmpty() && !view.fromCache;
    // Nothing is delivered only when the documents and both flags are as last delivered.
    if (!snapshot && anyPending == view.shownPending && view.fromCache == view.shownFromCache) {
        if (passThrough) {
            view.shown.reset();
        }
        return std::nullopt;
    }
    if (!snapshot) {
        // Only a flag changed: the current documents go out in a snapshot that lists no changes.
        snapshot.emplace();
        snapshot->documents = view.shown->documents();
    }
    snapshot->hasPendingWrites = anyPending;
    snapshot->isFromCache = view.fromCache;
    view.shownPending = anyPending;
    view.shownFromCache = view.fromCache;
    // Dropping `shown` sends later store snapshots straight through storeSnapshot() until
    // something is pending again.
    if (passThrough) {
        view.shown.reset();
    }
    return snapshot;
}

} // namespace vendara
