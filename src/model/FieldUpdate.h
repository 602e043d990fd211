#pragma once

#include "model/Value.h"

#include <QString>

#include <concepts>
#include <map>
#include <type_traits>

namespace vendara {

// What a partial update does to one field.
struct FieldUpdate {
    enum class Kind { Set, ArrayUnion, ArrayRemove };
    Kind kind = Kind::Set;
    Value value;           // Set
    Value::Array elements; // ArrayUnion, ArrayRemove

    FieldUpdate() = default;
    // Anything a Value can be made of sets the field to it.
    template <typename T>
    requires std::constructible_from<Value, T> &&
        (!std::same_as<std::remove_cvref_t<T>, FieldUpdate>)FieldUpdate(T &&v)
        : value(std::forward<T>(v)) {}
};

using FieldUpdates = std::map<QString, FieldUpdate>;

// Adds each element not already in the array (the field becomes an array if it was not).
FieldUpdate arrayUnion(Value::Array elements);
// Removes every occurrence of each element (the field becomes an empty array if it was not).
FieldUpdate arrayRemove(Value::Array elements);

// Applies the updates to a document's fields; the same rules in every backend.
void applyUpdates(Value::Map &fields, const FieldUpdates &updates);

} // namespace vendara
