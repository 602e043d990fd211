#pragma once

#include "Document.h"
#include "FieldUpdate.h"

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

} // namespace vendara
