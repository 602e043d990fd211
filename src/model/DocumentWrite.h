#pragma once

#include "model/Document.h"
#include "model/FieldUpdate.h"
#include "model/WriteBatch.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace vendara {

// The rules of each write, the same in every backend: given the document's current fields
// (nullopt when it does not exist), change them in place or say why the write fails.
std::optional<StoreError> applyUpdateWrite(const DocumentRef &ref,
                                           std::optional<Value::Map> &fields,
                                           const FieldUpdates &updates, const Value::Map *expected);
// What a write does with the fields it finds. A stored document that cannot be read may only be
// replaced whole or deleted: a write that keeps its other fields would silently drop them.
enum class WriteScope { KeepsFields, ReplacesWhole };
StoreError damagedDocumentError(const DocumentRef &ref);

// The reason when a document of `bytes` stored bytes is larger than a document may be.
std::optional<QString> checkDocumentSize(const QString &what, qint64 bytes);

std::optional<StoreError> applySetWrite(const DocumentRef &ref, std::optional<Value::Map> &fields,
                                        const Value::Map &newFields, bool merge, bool mustNotExist);

// A document as a backend finds it inside its write transaction.
struct StoredDocument {
    std::optional<Value::Map> fields; // nullopt when there is none
    bool damaged = false;             // stored bytes that cannot be read (fields empty)
    std::optional<StoreError> error;  // the read itself failed
};

// What a batch does to one document: its state before and after, and the names of the
// fields the batch wrote (a replace also names the fields it dropped; a delete names none).
struct DocumentOutcome {
    DocumentRef ref;
    std::optional<Value::Map> before;
    std::optional<Value::Map> after;
    // `after` as the store keeps it, when the batch brought it made ahead; null otherwise.
    QByteArray encoded;
    QStringList fields;

    enum class Kind { Create, Update, Delete };
    Kind kind() const { return !before ? Kind::Create : after ? Kind::Update : Kind::Delete; }
};

// Applies the batch's operations in order over the stored documents (each loaded once, when
// first touched) and checks every rule before the caller writes anything. Documents the batch
// leaves as it found them absent are not in `outcomes`; the others are in order of first touch.
std::optional<StoreError> planBatch(const WriteBatch &batch,
                                    const std::function<StoredDocument(const DocumentRef &)> &load,
                                    std::vector<DocumentOutcome> &outcomes);
// The same, taking the batch's fields into the outcomes instead of copying them.
std::optional<StoreError> planBatch(WriteBatch &&batch,
                                    const std::function<StoredDocument(const DocumentRef &)> &load,
                                    std::vector<DocumentOutcome> &outcomes);

} // namespace vendara
