#pragma once

#include "model/Document.h"
#include "model/FieldUpdate.h"

#include <utility>
#include <vector>

namespace vendara {

// Creates or replaces (Replace), or creates or updates the given fields (Merge).
enum class SetMode { Replace, Merge };

// Writes to several documents made as one: `DocumentStore::commit` applies them in one
// transaction, in the order given (a later write sees an earlier one's result), all or none.
// A plain value: it can be kept, copied and queued before it is committed.
class WriteBatch {
public:
    struct Operation {
        enum class Kind { Set, Merge, Create, Update, UpdateIf, Delete };
        Kind kind = Kind::Set;
        DocumentRef ref;
        Value::Map fields;    // Set, Merge, Create
        FieldUpdates updates; // Update, UpdateIf
        Value::Map expected;  // UpdateIf
        // Set, Create: `fields` as the store keeps them, when made ahead (encodeAhead).
        QByteArray encoded;
    };

    WriteBatch &set(const DocumentRef &ref, Value::Map fields, SetMode mode = SetMode::Replace);
    // Fails the batch when the document exists.
    WriteBatch &create(const DocumentRef &ref, Value::Map fields);
    // A new document with a generated identifier, which is returned at once.
    DocumentRef add(const CollectionRef &collection, Value::Map fields);
    // Fails the batch when the document does not exist.
    WriteBatch &update(const DocumentRef &ref, const FieldUpdates &updates);
    // Fails the batch (FailedPrecondition) unless each field of `expected` holds that value.
    WriteBatch &updateIf(const DocumentRef &ref, const Value::Map &expected,
                         const FieldUpdates &updates);
    // Removing a document that does not exist is not a failure.
    WriteBatch &remove(const DocumentRef &ref);

    const std::vector<Operation> &operations() const { return m_operations; }
    bool isEmpty() const { return m_operations.empty(); }
    std::size_t size() const { return m_operations.size(); }
    void reserve(std::size_t count) { m_operations.reserve(count); }
    // Encodes the fields of whole-document writes as the store keeps them, so that the
    // store's thread need not (a write in parts does this on the maker's thread).
    void encodeAhead();
    // The other batch's operations after this one's.
    WriteBatch &append(WriteBatch other);
    // The operations, moved out (for a backend applying the batch); the batch is left empty.
    std::vector<Operation> takeOperations() { return std::exchange(m_operations, {}); }

private:
    std::vector<Operation> m_operations;
};

} // namespace vendara
