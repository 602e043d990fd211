/*
 * Turns a WriteBatch into bytes and back. encodeBatch() writes each operation as a map of kind,
 * collection, id, fields, updates and expected; decodeBatch() rebuilds the batch by replaying the
 * matching WriteBatch calls. Every document value inside an operation is kept as its own
 * ValueCodec encoding in a bytes value. decodeBatch() returns no batch at all when any operation
 * in it is malformed.
 */
#include "store/offline/OutboxEntry.h"

#include "model/ValueCodec.h"

namespace vendara {

namespace {

using Operation = WriteBatch::Operation;

// These strings form the stored format; decoding requires every one of them, so renaming one makes
// batches already stored undecodable.
const QString KindKey = QStringLiteral("kind");
const QString CollectionKey = QStringLiteral("collection");
const QString IdKey = QStringLiteral("id");
const QString FieldsKey = QStringLiteral("fields");
const QString UpdatesKey = QStringLiteral("updates");
const QString ExpectedKey = QStringLiteral("expected");
const QString ValueKey = QStringLiteral("value");
const QString ElementsKey = QStringLiteral("elements");

// Every document value is kept as an encoding of its own, so that a value as deep as a
// document may hold is as readable here as in the store.
Value encoded(const Value &value) {
    return Value::bytes(ValueCodec::encode(value));
}

std::optional<Value> decoded(const Value *value) {
    // A missing value, one that is not bytes, and bytes that do not decode all give nullopt.
    const auto bytes = value ? value->toBytes() : std::nullopt;
    return bytes ? ValueCodec::decode(*bytes) : std::nullopt;
}

Value encodeUpdates(const FieldUpdates &updates) {
    Value::Map map;
    for (const auto &[name, update] : updates) {
        // Each update keeps its kind as an integer plus both value and elements, whether or not
        // the kind uses them, so decoding can require all three.
        map.emplace(name, Value::Map{{KindKey, qint64(update.kind)},
                                     {ValueKey, encoded(update.value)},
                                     {ElementsKey, encoded(update.elements)}});
    }
    return map;
}

std::optional<FieldUpdates> decodeUpdates(const Value *value) {
    if (!value || !value->map()) {
        return std::nullopt;
    }
    FieldUpdates updates;
    for (const auto &[name, entry] : *value->map()) {
        const Value::Map *map = entry.map();
        if (!map || !map->contains(KindKey)) {
            // One malformed update rejects the whole set.
            return std::nullopt;
        }
        const auto kind = map->at(KindKey).toInteger();
        auto updateValue = decoded(map->contains(ValueKey) ? &map->at(ValueKey) : nullptr);
        auto elements = decoded(map->contains(ElementsKey) ? &map->at(ElementsKey) : nullptr);
        // Kinds from 0 up to ArrayRemove are accepted, and elements must decode to an array.
        if (!kind || *kind < 0 || *kind > qint64(FieldUpdate::Kind::ArrayRemove) || !updateValue ||
            !elements || !elements->array()) {
            return std::nullopt;
        }
        FieldUpdate update;
        update.kind = FieldUpdate::Kind(*kind);
        update.value = std::move(*updateValue);
        update.elements = *elements->array();
        updates.emplace(name, std::move(update));
    }
    return updates;
}

} // namespace

bool OutboxEntry::isConditional() const {
    // True as soon as one operation is an UpdateIf; an empty batch is not conditional.
    for (const Operation &operation : batch.operations()) {
        if (operation.kind == Operation::Kind::UpdateIf) {
            return true;
        }
    }
    return false;
}

QByteArray OutboxEntry::encodeBatch(const WriteBatch &batch) {
    Value::Array operations;
    for (const Operation &operation : batch.operations()) {
        // Every operation writes all six keys, a Delete included, because decodeBatch() requires
        // each of them.
        operations.push_back(Value::Map{{KindKey, qint64(operation.kind)},
                                        {CollectionKey, operation.ref.collection},
                                        {IdKey, operation.ref.id},
                                        {FieldsKey, encoded(operation.fields)},
                                        {UpdatesKey, encodeUpdates(operation.updates)},
                                        {ExpectedKey, encoded(operation.expected)}});
    }
    return ValueCodec::encode(operations);
}

std::optional<WriteBatch> OutboxEntry::decodeBatch(const QByteArray &bytes) {
    const std::optional<Value> list = ValueCodec::decode(bytes);
    // The top level must be an array of operations.
    if (!list || !list->array()) {
        return std::nullopt;
    }
    WriteBatch batch;
    for (const Value &item : *list->array()) {
        const Value::Map *map = item.map();
        if (!map) {
            return std::nullopt;
        }
        // An absent key gives null, which decoded() and the checks below treat as missing.
        auto field = [map](const QString &name) -> const Value * {
            auto it = map->find(name);
            return it == map->end() ? nullptr : &it->second;
        };
        const Value *kind = field(KindKey);
        const Value *collection = field(CollectionKey);
        const Value *id = field(IdKey);
        const auto fields = decoded(field(FieldsKey));
        const auto expected = decoded(field(ExpectedKey));
        auto updates = decodeUpdates(field(UpdatesKey));
        // A kind outside 0 to Delete, a collection or id that is not text, or fields, expected or
        // updates that fail to decode rejects the whole batch.
        if (!kind || !kind->toInteger() || *kind->toInteger() < 0 ||
            *kind->toInteger() > qint64(Operation::Kind::Delete) || !collection ||
            !collection->toString() || !id || !id->toString() || !fields || !fields->map() ||
            !expected || !expected->map() || !updates) {
            return std::nullopt;
        }
        const DocumentRef ref{*collection->toString(), *id->toString()};
        // Set and Merge differ only in SetMode. Fields, updates and expected are each used only by
        // the kinds that need them.
        switch (Operation::Kind(*kind->toInteger())) {
        case Operation::Kind::Set:
            batch.set(ref, *fields->map(), SetMode::Replace);
            break;
        case Operation::Kind::Merge:
            batch.set(ref, *fields->map(), SetMode::Merge);
            break;
        case Operation::Kind::Create:
            batch.create(ref, *fields->map());
            break;
        case Operation::Kind::Update:
            batch.update(ref, *updates);
            break;
        case Operation::Kind::UpdateIf:
            batch.updateIf(ref, *expected->map(), *updates);
            break;
        case Operation::Kind::Delete:
            batch.remove(ref);
            break;
        }
    }
    return batch;
}

} // namespace vendara
