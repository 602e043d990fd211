/*
 * Builds array updates and applies a set of field updates to a document's map, one field at a time
 * in the map's name order.
 */
#include "model/FieldUpdate.h"

#include <algorithm>

namespace vendara {

FieldUpdate arrayUnion(Value::Array elements) {
    FieldUpdate update;
    update.kind = FieldUpdate::Kind::ArrayUnion;
    update.elements = std::move(elements);
    return update;
}

FieldUpdate arrayRemove(Value::Array elements) {
    FieldUpdate update;
    update.kind = FieldUpdate::Kind::ArrayRemove;
    update.elements = std::move(elements);
    return update;
}

void applyUpdates(Value::Map &fields, const FieldUpdates &updates) {
    for (const auto &[name, update] : updates) {
        switch (update.kind) {
        case FieldUpdate::Kind::Set:
            fields.insert_or_assign(name, update.value);
            break;
        case FieldUpdate::Kind::ArrayUnion:
        // The current array is copied, or taken as empty when the field is missing or not an
        // array, then stored back whole. Union appends each element not yet present, so [1,2] with
        // [2,3,3] gives [1,2,3]. Remove erases every equal element, so [1,2,2] without [2] gives
        // [1].
        case FieldUpdate::Kind::ArrayRemove: {
            Value::Array current;
            auto it = fields.find(name);
            if (it != fields.end() && it->second.array()) {
                current = *it->second.array();
            }
            for (const Value &element : update.elements) {
                if (update.kind == FieldUpdate::Kind::ArrayUnion) {
                    if (std::find(current.begin(), current.end(), element) == current.end()) {
                        current.push_back(element);
                    }
                } else {
                    std::erase(current, element);
                }
            }
            fields.insert_or_assign(name, Value(std::move(current)));
            break;
        }
        }
    }
}

} // namespace vendara
