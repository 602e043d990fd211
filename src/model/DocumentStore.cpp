/*
 * Front end shared by the store backends: on the main thread it checks names, queries, counts and
 * write batches, then passes them to the backend's do* methods, and turns the backend's results
 * into main-thread callbacks. A query, count or batch that fails its checks never reaches the
 * backend; its error is posted to the same callback later, never during the call. Listeners sit in
 * m_listeners under an increasing id, each tied to its owner's destruction and looked up again at
 * delivery, so a removed listener receives nothing more. Results prepared on worker threads come
 * back as queued invocations on the store, and a read's snapshot is freed off the main thread
 * after its callback.
 */
#include "model/DocumentStore.h"

#include "model/DocumentWrite.h"
#include "model/ValueCodec.h"

#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"

#include <QRandomGenerator>
#include <QThreadPool>

namespace vendara {

// The store is checked before use; the id is cleared in both cases, so a second remove finds
// nothing to remove.
void ListenerRegistration::remove() {
    if (m_store) {
        m_store->removeListener(m_id);
    }
    m_id = 0;
}

bool ListenerRegistration::isActive() const {
    // Only true while the store still holds this id; a listener dropped because its owner was
    // destroyed reads as inactive too.
    return m_store && m_store->m_listeners.contains(m_id);
}

DocumentStore::DocumentStore(QObject *parent)
    : QObject(parent) {}

DocumentStore::~DocumentStore() {
    // Each unfinished gathering is abandoned before its thread is joined, so the thread can end
    // its loop over the parts; no gathering thread outlives the store.
    for (auto &[id, gathering] : m_gatherings) {
        gathering.parts->abandon(QStringLiteral("the store was closed"));
        gathering.thread.join();
    }
    // Without this, an owner destroyed later would still call removeListener on a store that is
    // gone.
    for (const auto &listener : std::as_const(m_listeners)) {
        QObject::disconnect(listener->ownerConnection);
    }
}

Query DocumentStore::rangeQuery(const CollectionRef &collection, const QString &field,
                                const Value &lower, const Value &upper) const {
    Query query;
    query.kind = Query::Kind::Range;
    query.collection = collection.path;
    query.field = field;
    query.lower = lower;
    query.upper = upper;
    return query;
}

Query DocumentStore::orderedQuery(const CollectionRef &collection, const QString &field,
                                  bool ascending) const {
    Query query;
    query.kind = Query::Kind::Ordered;
    query.collection = collection.path;
    query.field = field;
    query.ascending = ascending;
    return query;
}

// The kind stays at its default, Collection, which matches every existing document of the
// collection.
Query DocumentStore::collectionQuery(const CollectionRef &collection) const {
    Query query;
    query.collection = collection.path;
    return query;
}

CountQuery DocumentStore::countQuery(const CollectionRef &collection, const QString &field,
                                     std::vector<Value> bounds) const {
    return {collection.path, field, std::move(bounds)};
}

namespace {

// A name is compared and stored byte for byte: it must be text that encodes one way only
// (no lone surrogate), and no control character that could drive a terminal or hide a line.
std::optional<QString> checkNameText(const QString &what, const QString &name) {
    // Rejected: empty names, lone surrogates, C0 controls below 0x20, DEL 0x7f and C1 controls
    // 0x80 to 0x9f. A tab gives "U+0009", as the code point is formatted in four hex digits.
    if (name.isEmpty()) {
        return QStringLiteral("%1 is empty").arg(what);
    }
    // Checked first, so the loop below counts only whole characters.
    if (!QStringView(name).isValidUtf16()) {
        return QStringLiteral("%1 holds a lone UTF-16 surrogate, which is not a character")
            .arg(what);
    }
    qsizetype characters = 0;
    for (const char32_t c : QStringView(name).toUcs4()) {
        ++characters;
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
            return QStringLiteral("%1 holds the control character U+%2")
                .arg(what)
                .arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    }
    // Length is counted in code points: a character outside the Basic Multilingual Plane, two
    // UTF-16 units, counts as one.
    if (characters > DocumentStore::MaxNameCharacters) {
        return QStringLiteral("%1 is longer than %2 characters")
            .arg(what)
            .arg(DocumentStore::MaxNameCharacters);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> DocumentStore::checkName(const QString &what, const QString &name) {
    if (auto error = checkNameText(what, name)) {
        return error;
    }
    // "/" would split DocumentRef::path, which joins collection and identifier with "/"; "." and
    // ".." are refused on top of that.
    if (name.contains(QLatin1Char('/'))) {
        return QStringLiteral("%1 \"%2\" holds \"/\"").arg(what, name);
    }
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        return QStringLiteral("%1 \"%2\" is not allowed").arg(what, name);
    }
    return std::nullopt;
}

std::optional<QString> DocumentStore::checkFieldName(const QString &name) {
    // Field names follow only the text rules: "/" and dots are allowed in them.
    return checkNameText(QStringLiteral("field name"), name);
}

std::optional<QString> DocumentStore::checkQuery(const Query &query) const {
    if (auto error = checkName(QStringLiteral("collection"), query.collection)) {
        return error;
    }
    if (query.kind == Query::Kind::Range || query.kind == Query::Kind::Ordered) {
        if (auto error = checkFieldName(query.field)) {
            return error;
        }
    }
    // Mixed bound types are refused because Query::matches requires a value of the same type as
    // both bounds, so such a range could match nothing.
    if (query.kind == Query::Kind::Range && query.lower.typeOrder() != query.upper.typeOrder()) {
        return QStringLiteral("range bounds of different types");
    }
    // Projection fields are checked here; the order field added later by withOrderField was
    // checked above.
    for (const QString &field : query.fields) {
        if (auto error = checkFieldName(field)) {
            return error;
        }
    }
    if (query.kind == Query::Kind::Document) {
        return checkName(QStringLiteral("document identifier"), query.documentId);
    }
    return std::nullopt;
}

std::optional<QString> DocumentStore::checkCountQuery(const CountQuery &query) {
    if (auto error = checkName(QStringLiteral("collection"), query.collection)) {
        return error;
    }
    if (auto error = checkFieldName(query.field)) {
        return error;
    }
    // n bounds give n - 1 counts, so two bounds are the least that yields one count.
    if (query.bounds.size() < 2) {
        return QStringLiteral("a count needs at least two bounds");
    }
    // Kinds whose index keys order exactly as the values do, in every backend.
    constexpr qint64 ExactInteger = qint64(1) << 53;
    constexpr qsizetype ShortText = 64;
    const Value::Type type = query.bounds.front().type();
    // Each bound is checked for its own type and range, and from the second on also against its
    // predecessor.
    for (size_t i = 0; i < query.bounds.size(); ++i) {
        const Value &bound = query.bounds[i];
        if (bound.type() != type) {
            return QStringLiteral("count bounds of different types");
        }
        bool exact = false;
        switch (type) {
        case Value::Type::Timestamp:
            exact = true;
            break;
        case Value::Type::Integer:
            // The dereference holds because the type is Integer; both ends of the range, -2^53 and
            // 2^53, are accepted.
            exact = *bound.toInteger() >= -ExactInteger && *bound.toInteger() <= ExactInteger;
            break;
        case Value::Type::String:
            // Measured in UTF-8 bytes, so "é" counts 2; a text of up to 63 bytes passes.
            exact = bound.toString()->toUtf8().size() < ShortText;
            break;
        default:
            break;
        }
        if (!exact) {
            return QStringLiteral("count bounds must be timestamps, integers within 2^53 or "
                                  "texts under 64 bytes");
        }
        // Strictly ascending: bounds 1, 5, 5 fail at the third, since 5 < 5 is false.
        if (i > 0 && !(query.bounds[i - 1] < bound)) {
            return QStringLiteral("count bounds must ascend");
        }
    }
    return std::nullopt;
}

namespace {

std::optional<QString> checkRef(const DocumentRef &ref) {
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), ref.collection)) {
        return error;
    }
    return DocumentStore::checkName(QStringLiteral("document identifier"), ref.id);
}

std::optional<QString> tooDeep(const QString &field, const Value &value, int extraLevels = 0) {
    // `extraLevels` adds the levels around a value that it lands inside; nesting deeper than
    // MaxFieldNesting is refused.
    if (nestingDepth(value) + extraLevels > MaxFieldNesting) {
        return QStringLiteral("field \"%1\" nests arrays and maps more than %2 levels deep")
            .arg(field)
            .arg(MaxFieldNesting);
    }
    return std::nullopt;
}

std::optional<QString> checkFields(const Value::Map &fields) {
    // Before the value travels to a worker or over the network.
    if (auto error =
            checkDocumentSize(QStringLiteral("the document"), ValueCodec::encodedSize(fields))) {
        return error;
    }
    for (const auto &[name, value] : fields) {
        if (auto error = DocumentStore::checkFieldName(name)) {
            return error;
        }
        if (auto error = tooDeep(name, value)) {
            return error;
        }
    }
    return std::nullopt;
}

std::optional<QString> checkFields(const FieldUpdates &updates) {
    // The size of an update is the sum of its values and array elements; field names are not
    // counted.
    qint64 bytes = 0;
    for (const auto &[name, update] : updates) {
        bytes += ValueCodec::encodedSize(update.value);
        for (const Value &element : update.elements) {
            bytes += ValueCodec::encodedSize(element);
        }
    }
    if (auto error = checkDocumentSize(QStringLiteral("the update"), bytes)) {
        return error;
    }
    for (const auto &[name, update] : updates) {
        if (auto error = DocumentStore::checkFieldName(name)) {
            return error;
        }
        if (auto error = tooDeep(name, update.value)) {
            return error;
        }
        for (const Value &element : update.elements) {
            // The elements land inside the field's array.
            if (auto error = tooDeep(name, element, 1)) {
                return error;
            }
        }
    }
    return std::nullopt;
}

// A projection always keeps the field that places a document in the results.
Query withOrderField(Query query) {
    // Only a non-empty projection is changed: an Ordered query on "date" with fields ["name"]
    // becomes ["name", "date"]; an empty list already means every field.
    if (!query.fields.isEmpty() &&
        (query.kind == Query::Kind::Range || query.kind == Query::Kind::Ordered) &&
        !query.fields.contains(query.field)) {
        query.fields << query.field;
    }
    return query;
}

Query documentQuery(const DocumentRef &ref) {
    Query query;
    query.kind = Query::Kind::Document;
    query.collection = ref.collection;
    query.documentId = ref.id;
    return query;
}

} // namespace

void DocumentStore::getDocuments(const Query &query, QueryCallback completion) {
    if (auto error = checkQuery(query)) {
        // The error is posted, so the completion never runs before getDocuments returns.
        MainQueue::post(this, [completion, error] {
            const StoreError e{*error};
            completion(nullptr, &e);
        });
        return;
    }
    doGet(withOrderField(query), std::move(completion));
}

void DocumentStore::getDocument(const DocumentRef &ref, DocumentCallback completion) {
    getDocuments(documentQuery(ref), [completion, id = ref.id](const QuerySnapshot *snapshot,
                                                               const StoreError *error) {
        if (error) {
            completion(nullptr, error);
            return;
        }
        // No result becomes a snapshot with the asked identifier and null data, so exists() is
        // false rather than the document being absent.
        const DocumentSnapshot document =
            snapshot->documents.empty() ? DocumentSnapshot(id, Value()) : snapshot->documents[0];
        completion(&document, nullptr);
    });
}

ListenerRegistration DocumentStore::listen(QObject *owner, const Query &query,
                                           QueryCallback callback) {
    Q_ASSERT_X(owner, "DocumentStore::listen", "a listener needs an owner");
    // The id is taken even for a refused query, so ids are never handed out twice.
    const quint64 id = m_nextListenerId++;
    if (auto error = checkQuery(query)) {
        // Posted against the owner rather than the store, the same object the listener would have
        // been tied to.
        MainQueue::post(owner, [callback, error] {
            const StoreError e{*error};
            callback(nullptr, &e);
        });
        // An empty registration; the callback still receives the error.
        return {};
    }
    // Registered before doListen, so a delivery the backend sends at once finds its listener.
    addListener(id, owner, std::move(callback), {});
    doListen(id, withOrderField(query));
    return ListenerRegistration(this, id);
}

void DocumentStore::addListener(quint64 id, QObject *owner, QueryCallback callback,
                                CountCallback countCallback) {
    auto listener = std::make_shared<Listener>();
    listener->owner = owner;
    listener->callback = std::move(callback);
    listener->countCallback = std::move(countCallback);
    // Tied to the owner's lifetime: no callback may reach a destroyed screen.
    listener->ownerConnection =
        QObject::connect(owner, &QObject::destroyed, this, [this, id] { removeListener(id); });
    m_listeners.insert(id, listener);
}

void DocumentStore::getCounts(const CountQuery &query, CountCallback completion) {
    if (auto error = checkCountQuery(query)) {
        MainQueue::post(this, [completion, error] {
            // Count refusals carry InvalidArgument, unlike query refusals above, which keep the
            // default code.
            const StoreError e{*error, StoreError::Code::InvalidArgument};
            completion(nullptr, &e);
        });
        return;
    }
    doGetCounts(query, std::move(completion));
}

ListenerRegistration DocumentStore::listenCounts(QObject *owner, const CountQuery &query,
                                                 CountCallback callback) {
    Q_ASSERT_X(owner, "DocumentStore::listenCounts", "a listener needs an owner");
    const quint64 id = m_nextListenerId++;
    if (auto error = checkCountQuery(query)) {
        MainQueue::post(owner, [callback, error] {
            const StoreError e{*error, StoreError::Code::InvalidArgument};
            callback(nullptr, &e);
        });
        return {};
    }
    // A count listener has no query callback; deliverError and queueCountDelivery use
    // countCallback for it.
    addListener(id, owner, {}, std::move(callback));
    doListenCounts(id, query);
    return ListenerRegistration(this, id);
}

ListenerRegistration DocumentStore::listen(QObject *owner, const CollectionRef &collection,
                                           QueryCallback callback) {
    return listen(owner, collectionQuery(collection), std::move(callback));
}

ListenerRegistration DocumentStore::listen(QObject *owner, const DocumentRef &ref,
                                           DocumentCallback callback) {
    return listen(owner, documentQuery(ref),
                  [callback, id = ref.id](const QuerySnapshot *snapshot, const StoreError *error) {
                      if (error) {
                          callback(nullptr, error);
                          return;
                      }
                      DocumentSnapshot document = snapshot->documents.empty()
                                                      ? DocumentSnapshot(id, Value())
                                                      : snapshot->documents[0];
                      // A document listener passes on whether the snapshot came from the cached
                      // copy.
                      document.setFromCache(snapshot->isFromCache);
                      callback(&document, nullptr);
                  });
}

void DocumentStore::removeListener(quint64 id) {
    auto it = m_listeners.find(id);
    if (it == m_listeners.end()) {
        return;
    }
    // The owner connection goes first, then the entry, and only then is the backend told to stop.
    QObject::disconnect((*it)->ownerConnection);
    m_listeners.erase(it);
    doStopListening(id);
}

void DocumentStore::deliver(quint64 listenerId, const QuerySnapshot &snapshot) {
    auto it = m_listeners.find(listenerId);
    // A listener whose owner is already gone receives nothing, even before its removal runs.
    if (it == m_listeners.end() || !(*it)->owner) {
        return;
    }
    // Keep the listener alive while its callback runs, even if the callback removes it.
    const std::shared_ptr<Listener> listener = *it;
    if (listener->callback) {
        listener->callback(&snapshot, nullptr);
    }
}

void DocumentStore::deliverError(quint64 listenerId, const StoreError &error) {
    auto it = m_listeners.find(listenerId);
    if (it == m_listeners.end() || !(*it)->owner) {
        return;
    }
    const std::shared_ptr<Listener> listener = *it;
    // A query listener gets the error through its callback, a count listener through
    // countCallback.
    if (listener->callback) {
        listener->callback(nullptr, &error);
    } else if (listener->countCallback) {
        listener->countCallback(nullptr, &error);
    }
}

void DocumentStore::queueCountDelivery(quint64 listenerId, std::vector<qint64> counts) {
    // Queued on the store: it runs on the store's thread and is dropped if the store is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, listenerId, counts = std::move(counts)] {
            auto it = m_listeners.find(listenerId);
            // Looked up when the invocation runs, not when it was queued, so a listener removed
            // meanwhile gets no counts.
            if (it == m_listeners.end() || !(*it)->owner || !(*it)->countCallback) {
                return;
            }
            const std::shared_ptr<Listener> listener = *it;
            listener->countCallback(&counts, nullptr);
        },
        Qt::QueuedConnection);
}

void DocumentStore::finishCounts(CountCallback completion,
                                 std::optional<std::vector<qint64>> counts, const QString &error) {
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion), counts = std::move(counts), error] {
            if (!counts) {
                const StoreError e{error};
                completion(nullptr, &e);
                return;
            }
            completion(&*counts, nullptr);
        },
        Qt::QueuedConnection);
}

void DocumentStore::complete(const WriteCompletion &completion, const StoreError *error) {
    // Without a completion, a failure goes to the console and a success passes silently.
    if (completion) {
        completion(error);
    } else if (error) {
        Console::line(QStringLiteral("Error : ") + error->description);
    }
}

bool DocumentStore::refuse(const std::optional<QString> &error, const WriteCompletion &completion) {
    // Returns true only when a refusal was posted; the caller then stops.
    if (!error) {
        return false;
    }
    // Later, like every completion, and never after the store is gone.
    MainQueue::post(this, [completion, error] {
        const StoreError e{*error, StoreError::Code::InvalidArgument};
        complete(completion, &e);
    });
    return true;
}

void DocumentStore::setSyncStatus(SyncStatus status) {
    // The signal is emitted only when the status changes.
    if (status == m_syncStatus) {
        return;
    }
    m_syncStatus = status;
    Q_EMIT syncStatusChanged(status);
}

void DocumentStore::finishWrite(WriteCompletion completion, std::optional<StoreError> error) {
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion), error = std::move(error)] {
            complete(completion, error ? &*error : nullptr);
        },
        Qt::QueuedConnection);
}

// A snapshot goes once its callback has run. A day's documents are thousands of small blocks;
// freeing them is left to a worker so that the screen is free at once. `releaser` is watched,
// not the store: a callback may close the store.
void DocumentStore::release(const QPointer<QObject> &releaser,
                            std::shared_ptr<QuerySnapshot> snapshot) {
    // Another holder, such as a callback that kept the snapshot, frees it itself when it lets go.
    if (snapshot.use_count() != 1) {
        return;
    }
    // Queued to the releaser, so the blocks are freed there rather than in the main thread's
    // current turn.
    if (releaser) {
        QMetaObject::invokeMethod(
            releaser.data(), [snapshot = std::move(snapshot)]() mutable { snapshot.reset(); },
            Qt::QueuedConnection);
        return;
    }
    // With the releaser gone, a thread pool worker frees the snapshot.
    QThreadPool::globalInstance()->start(
        [snapshot = std::move(snapshot)]() mutable { snapshot.reset(); });
}

void DocumentStore::finishRead(QueryCallback completion,
                               std::optional<std::vector<DocumentSnapshot>> documents,
                               const QString &error, std::size_t damaged) {
    // Made on the worker: the main thread only runs the callback.
    std::shared_ptr<QuerySnapshot> snapshot;
    if (documents) {
        snapshot = std::make_shared<QuerySnapshot>();
        snapshot->damaged = damaged;
        snapshot->changes.reserve(documents->size());
        // Each document becomes an Added change with its position as newIndex and -1 as oldIndex:
        // three documents give indices 0, 1 and 2. The changes hold copies; the list itself is
        // then moved into `documents`.
        for (size_t i = 0; i < documents->size(); ++i) {
            snapshot->changes.push_back({DocumentChange::Added, (*documents)[i], -1, int(i)});
        }
        snapshot->documents = std::move(*documents);
    }
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion), snapshot = std::move(snapshot), error,
         releaser = QPointer<QObject>(m_releaser)]() mutable {
            if (!snapshot) {
                const StoreError e{error};
                completion(nullptr, &e);
                return;
            }
            completion(snapshot.get(), nullptr);
            // Released only after the callback, which receives a pointer that is valid just during
            // the call.
            release(releaser, std::move(snapshot));
        },
        Qt::QueuedConnection);
}

void DocumentStore::queueDelivery(quint64 listenerId, QuerySnapshot snapshot) {
    QMetaObject::invokeMethod(
        this,
        [this, listenerId, snapshot = std::make_shared<QuerySnapshot>(std::move(snapshot)),
         releaser = QPointer<QObject>(m_releaser)]() mutable {
            deliver(listenerId, *snapshot);
            release(releaser, std::move(snapshot));
        },
        Qt::QueuedConnection);
}

void DocumentStore::queueDeliveryError(quint64 listenerId, StoreError error) {
    QMetaObject::invokeMethod(
        this, [this, listenerId, error] { deliverError(listenerId, error); }, Qt::QueuedConnection);
}

void DocumentStore::update(const DocumentRef &ref, const FieldUpdates &updates,
                           WriteCompletion completion) {
    // Every single write goes through commit as a one-operation batch and is checked the same way.
    commit(WriteBatch().update(ref, updates), std::move(completion));
}

void DocumentStore::updateIf(const DocumentRef &ref, const Value::Map &expected,
                             const FieldUpdates &updates, WriteCompletion completion) {
    commit(WriteBatch().updateIf(ref, expected, updates), std::move(completion));
}

void DocumentStore::create(const DocumentRef &ref, const Value::Map &fields,
                           WriteCompletion completion) {
    commit(WriteBatch().create(ref, fields), std::move(completion));
}

DocumentRef DocumentStore::add(const CollectionRef &collection, const Value::Map &fields,
                               WriteCompletion completion) {
    WriteBatch batch;
    // The batch chooses the identifier before the commit; it is returned even if the write is then
    // refused.
    const DocumentRef ref = batch.add(collection, fields);
    commit(batch, std::move(completion));
    return ref;
}

void DocumentStore::set(const DocumentRef &ref, const Value::Map &fields, SetMode mode,
                        WriteCompletion completion) {
    commit(WriteBatch().set(ref, fields, mode), std::move(completion));
}

void DocumentStore::remove(const DocumentRef &ref, WriteCompletion completion) {
    commit(WriteBatch().remove(ref), std::move(completion));
}

std::optional<QString> DocumentStore::checkBatch(const WriteBatch &batch) {
    using Kind = WriteBatch::Operation::Kind;
    for (const WriteBatch::Operation &operation : batch.operations()) {
        std::optional<QString> error = checkRef(operation.ref);
        if (!error) {
            // Update and UpdateIf are checked by their field updates, every other kind by its
            // field map; the first failing operation's error is returned.
            error = operation.kind == Kind::Update || operation.kind == Kind::UpdateIf
                        ? checkFields(operation.updates)
                        : checkFields(operation.fields);
        }
        if (error) {
            return error;
        }
    }
    return std::nullopt;
}

void DocumentStore::commit(WriteBatch batch, WriteCompletion completion) {
    // The check comes first; an empty batch that passes completes successfully on a later turn
    // without reaching the backend.
    if (refuse(checkBatch(batch), completion)) {
        return;
    }
    if (batch.isEmpty()) {
        MainQueue::post(this, [completion] { complete(completion, nullptr); });
        return;
    }
    // m_actor goes along with the batch as the actor of the write.
    doCommit(std::move(batch), m_actor, std::move(completion));
}

void DocumentStore::commitParts(std::shared_ptr<WriteBatchParts> parts,
                                WriteCompletion completion) {
    doCommitParts(std::move(parts), m_actor, std::move(completion));
}

void DocumentStore::doCommitParts(std::shared_ptr<WriteBatchParts> parts, const QString &actor,
                                  WriteCompletion completion) {
    // Waiting for the parts must not hold the main thread, where the maker may be.
    const quint64 id = ++m_lastGathering;
    // The entry stays until the posted task below extracts and joins it, or the destructor
    // abandons it.
    Gathering &gathering = m_gatherings[id];
    gathering.parts = parts;
    // Captures `this`; the destructor joins the thread, so the store is still there while it runs.
    gathering.thread = std::thread([this, id, parts, actor, completion = std::move(completion)] {
        WriteBatch whole;
        // Blocks on each part in turn and stops when next() returns none; the parts are appended
        // in the order they arrive.
        while (auto part = parts->next()) {
            whole.append(std::move(*part));
        }
        MainQueue::post(this,
                        [this, id, parts, actor, completion, whole = std::move(whole)]() mutable {
                            // Its thread has only to end; joined, nothing of it outlives the write.
                            m_gatherings.extract(id).mapped().thread.join();
                            // A refusal recorded by the parts wins over anything gathered.
                            if (auto refusal = parts->refusal()) {
                                complete(completion, &*refusal);
                                return;
                            }
                            // Each part was checked when it was added.
                            if (whole.isEmpty()) {
                                complete(completion, nullptr);
                                return;
                            }
                            doCommit(std::move(whole), actor, completion);
                        });
    });
}

void DocumentStore::recordAccountEvent(const QString &action, const QString &account,
                                       WriteCompletion completion) {
    AuditRecord record;
    record.at = Timestamp::now();
    record.action = action;
    // A name typed at a failed sign-in is kept only as far as a name can go.
    record.actor = account.left(256);
    doRecordAccountEvent(record, std::move(completion));
}

void DocumentStore::readAudit(const AuditFilter &filter, AuditCallback completion) {
    // "appointments/A1" splits at the first "/" into collection "appointments" and identifier
    // "A1"; "a/b/c" gives identifier "b/c", which checkName refuses.
    if (!filter.document.isEmpty()) {
        const DocumentRef ref{filter.document.section(QLatin1Char('/'), 0, 0),
                              filter.document.section(QLatin1Char('/'), 1)};
        if (auto error = checkRef(ref)) {
            MainQueue::post(this, [completion, error] {
                const StoreError e{*error, StoreError::Code::InvalidArgument};
                completion(nullptr, &e);
            });
            return;
        }
    }
    doReadAudit(filter, std::move(completion));
}

void DocumentStore::finishAuditRead(AuditCallback completion,
                                    std::optional<std::vector<AuditRecord>> records,
                                    const QString &error) {
    QMetaObject::invokeMethod(
        this,
        [completion = std::move(completion), records = std::move(records), error] {
            if (!records) {
                const StoreError e{error};
                completion(nullptr, &e);
                return;
            }
            completion(&*records, nullptr);
        },
        Qt::QueuedConnection);
}

QString DocumentStore::generateId() {
    // 62 characters: 26 upper case letters, 26 lower case letters, 10 digits.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    QRandomGenerator *random = QRandomGenerator::system();
    while (id.size() < 20) {
        // Reject the top of the byte range so that every character is equally likely.
        const quint32 byte = random->generate() & 0xff;
        // 248 is 4 × 62, so bytes 0 to 247 give each character exactly four times; 248 to 255 are
        // drawn again.
        if (byte < 248) {
            id += QLatin1Char(alphabet[byte % 62]);
        }
    }
    return id;
}

} // namespace vendara
