/*
 * Builds a WriteBatch as an ordered list of Operation records. Each builder appends one record,
 * fills only the members its kind uses and returns the batch for chaining. add() is create() with
 * an identifier from DocumentStore::generateId, returned so the caller can refer to the new
 * document before the commit. encodeAhead() is meant for after the list is complete, to encode
 * whole-document writes beforehand.
 */
#include "model/WriteBatch.h"

#include "model/ValueCodec.h"

#include "model/DocumentStore.h"

namespace vendara {

WriteBatch &WriteBatch::set(const DocumentRef &ref, Value::Map fields, SetMode mode) {
    Operation operation;
    // Both modes share one method, and the mode decides the operation's kind, Merge or Set.
    operation.kind = mode == SetMode::Merge ? Operation::Kind::Merge : Operation::Kind::Set;
    operation.ref = ref;
    operation.fields = std::move(fields);
    m_operations.push_back(std::move(operation));
    return *this;
}

WriteBatch &WriteBatch::create(const DocumentRef &ref, Value::Map fields) {
    Operation operation;
    operation.kind = Operation::Kind::Create;
    operation.ref = ref;
    operation.fields = std::move(fields);
    m_operations.push_back(std::move(operation));
    return *this;
}

DocumentRef WriteBatch::add(const CollectionRef &collection, Value::Map fields) {
    // The identifier is made now, not at commit, so it is known even before the batch is
    // committed.
    const DocumentRef ref{collection.path, DocumentStore::generateId()};
    create(ref, std::move(fields));
    return ref;
}

WriteBatch &WriteBatch::update(const DocumentRef &ref, const FieldUpdates &updates) {
    Operation operation;
    operation.kind = Operation::Kind::Update;
    operation.ref = ref;
    operation.updates = updates;
    m_operations.push_back(std::move(operation));
    return *this;
}

WriteBatch &WriteBatch::updateIf(const DocumentRef &ref, const Value::Map &expected,
                                 const FieldUpdates &updates) {
    Operation operation;
    operation.kind = Operation::Kind::UpdateIf;
    operation.ref = ref;
    operation.updates = updates;
    operation.expected = expected;
    m_operations.push_back(std::move(operation));
    return *this;
}

WriteBatch &WriteBatch::remove(const DocumentRef &ref) {
    Operation operation;
    operation.kind = Operation::Kind::Delete;
    operation.ref = ref;
    m_operations.push_back(std::move(operation));
    return *this;
}

WriteBatch &WriteBatch::append(WriteBatch other) {
    // An empty batch takes the other's whole vector instead of moving each operation across.
    if (m_operations.empty()) {
        m_operations = std::move(other.m_operations);
    } else {
        m_operations.insert(m_operations.end(), std::make_move_iterator(other.m_operations.begin()),
                            std::make_move_iterator(other.m_operations.end()));
    }
    return *this;
}

void WriteBatch::encodeAhead() {
    for (Operation &operation : m_operations) {
        // Only Set and Create fill `encoded`; the other kinds keep it empty. Calling encodeAhead
        // again encodes these operations anew.
        if (operation.kind == Operation::Kind::Set || operation.kind == Operation::Kind::Create) {
            operation.encoded = ValueCodec::encodeMap(operation.fields);
        }
    }
}

} // namespace vendara
