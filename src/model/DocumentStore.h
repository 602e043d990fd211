#pragma once

#include "model/AuditRecord.h"
#include "model/Document.h"
#include "model/FieldUpdate.h"
#include "model/WriteBatch.h"
#include "model/WriteBatchParts.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace vendara {

class DocumentStore;

// A live listener. Removing it (or destroying the owner given to `listen`) stops every
// further callback. Copies share the registration.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    void remove();
    bool isActive() const;

private:
    friend class DocumentStore;
    ListenerRegistration(DocumentStore *store, quint64 id)
        : m_store(store)
        , m_id(id) {}
    QPointer<DocumentStore> m_store;
    quint64 m_id = 0;
};

// Whether the shared store can be reached, and how many of this tablet's changes wait to be
// sent to it. A store on the tablet itself is always reachable with nothing waiting.
struct SyncStatus {
    bool reachable = true;
    int waiting = 0;
    bool operator==(const SyncStatus &) const = default;
};

// The clinic's shared document database. Every callback and completion runs on the main
// thread. Writes are not awaited by screens; their results reach screens through listeners.
class DocumentStore : public QObject {
    Q_OBJECT
public:
    using QueryCallback = std::function<void(const QuerySnapshot *, const StoreError *)>;
    using DocumentCallback = std::function<void(const DocumentSnapshot *, const StoreError *)>;
    // One count per range of the CountQuery, in order.
    using CountCallback = std::function<void(const std::vector<qint64> *, const StoreError *)>;
    // Called with nullptr on success. When no completion is given, a failure is written to
    // the console as "Error : " followed by the description.
    using WriteCompletion = std::function<void(const StoreError *)>;

    using SetMode = vendara::SetMode;

    ~DocumentStore() override;

    // "sqlite", "postgres".
    virtual QString backendName() const = 0;

    CollectionRef collection(const QString &path) const { return {path}; }
    DocumentRef document(const CollectionRef &collection, const QString &id) const {
        return {collection.path, id};
    }
    DocumentRef document(const QString &collection, const QString &id) const {
        return {collection, id};
    }
    Query rangeQuery(const CollectionRef &collection, const QString &field, const Value &lower,
                     const Value &upper) const;
    Query orderedQuery(const CollectionRef &collection, const QString &field,
                       bool ascending = true) const;
    Query collectionQuery(const CollectionRef &collection) const;
    CountQuery countQuery(const CollectionRef &collection, const QString &field,
                          std::vector<Value> bounds) const;

    // One-time reads.
    void getDocuments(const Query &query, QueryCallback completion);
    void getDocument(const DocumentRef &ref, DocumentCallback completion);

    // Real-time listeners: a call with the current state, then one after every change.
    // The registration ends when `owner` is destroyed (or when removed).
    ListenerRegistration listen(QObject *owner, const Query &query, QueryCallback callback);
    ListenerRegistration listen(QObject *owner, const CollectionRef &collection,
                                QueryCallback callback);
    ListenerRegistration listen(QObject *owner, const DocumentRef &ref, DocumentCallback callback);

    // Counts without reading documents: once, or live (a call with the current counts, then
    // one whenever a change in the collection changes them).
    void getCounts(const CountQuery &query, CountCallback completion);
    ListenerRegistration listenCounts(QObject *owner, const CountQuery &query,
                                      CountCallback callback);
    // The reason when a count query cannot be served (see CountQuery).
    static std::optional<QString> checkCountQuery(const CountQuery &query);

    // Partial update: the given fields replaced or transformed, the others kept. An update of
    // a document that does not exist changes nothing and fails.
    void update(const DocumentRef &ref, const FieldUpdates &updates,
                WriteCompletion completion = {});
    // The update is applied only when each field of `expected` holds exactly that value
    // (an absent field never does); otherwise it fails with FailedPrecondition and changes
    // nothing. Read, check and write are one atomic step, so several tablets can take turns.
    void updateIf(const DocumentRef &ref, const Value::Map &expected, const FieldUpdates &updates,
                  WriteCompletion completion);
    // A new document with this identifier; fails with AlreadyExists when there is one.
    void create(const DocumentRef &ref, const Value::Map &fields, WriteCompletion completion);
    // A new document with a generated identifier, which is returned at once.
    DocumentRef add(const CollectionRef &collection, const Value::Map &fields,
                    WriteCompletion completion = {});
    // Creates or replaces (Replace), or creates or updates the given fields (Merge).
    void set(const DocumentRef &ref, const Value::Map &fields, SetMode mode = SetMode::Replace,
             WriteCompletion completion = {});
    void remove(const DocumentRef &ref, WriteCompletion completion = {});

    // Applies every write of the batch in one transaction, in order, all or none: each is
    // checked before anything is written, and the first that fails fails the whole batch
    // with its error. One completion; each listener sees the batch's changes in one delivery.
    // The single writes above are batches of one.
    void commit(WriteBatch batch, WriteCompletion completion = {});
    // The same for a write made in parts (see WriteBatchParts): one transaction, one
    // completion once the maker finishes or abandons, and one delivery per listener. Each part
    // is checked as commit checks a batch.
    void commitParts(std::shared_ptr<WriteBatchParts> parts, WriteCompletion completion = {});
    // The reason when a batch cannot be written (names, sizes, values), checked before a write.
    static std::optional<QString> checkBatch(const WriteBatch &batch);

    // Who makes the writes from here on, as the audit trail records it: the signed-in doctor's
    // account, or "admin:<system user>" for the tool. Empty until someone signs in.
    void setActor(const QString &actor) { m_actor = actor; }
    const QString &actor() const { return m_actor; }

    // The audit trail: each batch records, in its own transaction, one record per document it
    // changed (who, when, which fields). Account events are recorded here too. Records cannot
    // be changed or deleted through the store.
    using AuditCallback =
        std::function<void(const std::vector<AuditRecord> *records, const StoreError *error)>;
    // `action` is AuditAction::SignIn, SignInFailed or LogOff; `account` the name given.
    void recordAccountEvent(const QString &action, const QString &account,
                            WriteCompletion completion = {});
    // Oldest first.
    void readAudit(const AuditFilter &filter, AuditCallback completion);

    // 20 characters from [A-Za-z0-9], from the system's cryptographic random source.
    static QString generateId();

    // Collections and identifiers: not empty, at most MaxNameCharacters characters (code
    // points), no lone surrogate, no control character, no "/", and not "." or "..".
    // Returns the reason when refused.
    static std::optional<QString> checkName(const QString &what, const QString &name);
    // Field names: the same, except that "/" and dots are allowed.
    static std::optional<QString> checkFieldName(const QString &name);
    static constexpr qsizetype MaxNameCharacters = 256;

    // Number of live registrations (for tests and diagnostics).
    int listenerCount() const { return int(m_listeners.size()); }

    SyncStatus syncStatus() const { return m_syncStatus; }

Q_SIGNALS:
    void syncStatusChanged(vendara::SyncStatus status);
    // A change kept on this tablet while the store was out of reach was refused by the store
    // when it was sent (the console has the line too). `message` is for the doctor.
    void writeRefused(const QString &message);

protected:
    explicit DocumentStore(QObject *parent = nullptr);

    // Backends implement these. Everything is called on the main thread; results come back
    // through the completion or through deliver()/deliverError(), also on the main thread.
    virtual void doGet(const Query &query, QueryCallback completion) = 0;
    virtual void doListen(quint64 listenerId, const Query &query) = 0;
    // Stops a query or a count listener.
    virtual void doStopListening(quint64 listenerId) = 0;
    // The count query is checked.
    virtual void doGetCounts(const CountQuery &query, CountCallback completion) = 0;
    virtual void doListenCounts(quint64 listenerId, const CountQuery &query) = 0;
    // The batch is checked and not empty; `actor` is who makes it (see setActor).
    // The backend records the batch's audit trail in the same transaction.
    virtual void doCommit(WriteBatch batch, const QString &actor, WriteCompletion completion) = 0;
    // Backends that can write while the parts are still made override this; by default the
    // parts are gathered off the main thread and committed as one batch.
    virtual void doCommitParts(std::shared_ptr<WriteBatchParts> parts, const QString &actor,
                               WriteCompletion completion);
    virtual void doRecordAccountEvent(const AuditRecord &record, WriteCompletion completion) = 0;
    virtual void doReadAudit(const AuditFilter &filter, AuditCallback completion) = 0;

    void deliver(quint64 listenerId, const QuerySnapshot &snapshot);
    void deliverError(quint64 listenerId, const StoreError &error);
    // From a backend's worker thread: deliver on the main thread (dropped if the store is gone
    // by then).
    void queueDelivery(quint64 listenerId, QuerySnapshot snapshot);
    void queueDeliveryError(quint64 listenerId, StoreError error);
    // From a backend's worker thread: a count listener's new counts, on the main thread.
    void queueCountDelivery(quint64 listenerId, std::vector<qint64> counts);
    // From a backend's worker thread: finish a one-time count on the main thread.
    void finishCounts(CountCallback completion, std::optional<std::vector<qint64>> counts,
                      const QString &error);
    // Completes a write on the main thread, with the console fallback.
    static void complete(const WriteCompletion &completion, const StoreError *error);
    // From a backend's worker thread: finish a write or a one-time read on the main thread
    // (dropped if the store is gone by then). A read reports every document as added.
    void finishWrite(WriteCompletion completion, std::optional<StoreError> error);
    void setSyncStatus(SyncStatus status);
    void finishAuditRead(AuditCallback completion, std::optional<std::vector<AuditRecord>> records,
                         const QString &error);
    void finishRead(QueryCallback completion,
                    std::optional<std::vector<DocumentSnapshot>> documents, const QString &error,
                    std::size_t damaged = 0);
    // Where delivered results are freed once their callbacks have run: the thread of
    // `releaser`, which must live as long as this store (the backend's worker, whose allocator
    // made them; freed on another thread, they contend for its heap with the next read).
    // Without one, a pool thread frees them.
    void setReleaser(QObject *releaser) { m_releaser = releaser; }

private:
    friend class ListenerRegistration;
    struct Listener {
        QPointer<QObject> owner;
        QueryCallback callback;      // a query listener
        CountCallback countCallback; // a count listener
        QMetaObject::Connection ownerConnection;
    };
    void removeListener(quint64 id);
    // Fails the write with `error` when there is one; returns whether it did.
    bool refuse(const std::optional<QString> &error, const WriteCompletion &completion);
    std::optional<QString> checkQuery(const Query &query) const;
    void addListener(quint64 id, QObject *owner, QueryCallback callback,
                     CountCallback countCallback);

    QHash<quint64, std::shared_ptr<Listener>> m_listeners;
    quint64 m_nextListenerId = 1;
    SyncStatus m_syncStatus;
    QString m_actor;
    QObject *m_releaser = nullptr;
    // Threads gathering a write's parts, joined when their write goes on or the store closes.
    struct Gathering {
        std::shared_ptr<WriteBatchParts> parts;
        std::thread thread;
    };
    std::map<quint64, Gathering> m_gatherings;
    quint64 m_lastGathering = 0;
    static void release(const QPointer<QObject> &releaser, std::shared_ptr<QuerySnapshot> snapshot);
};

} // namespace vendara
