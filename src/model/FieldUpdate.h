#pragma once

#include "Value.h"

#include <QString>

#include <map>

namespace vendara {

// What a partial update does to one field.
struct FieldUpdate {
    enum class Kind { Set, ArrayUnion, ArrayRemove, Delete };
    Kind kind = Kind::Set;
    Value value;            // Set
    Value::Array elements;  // ArrayUnion, ArrayRemove

    FieldUpdate() = default;
    FieldUpdate(Value v) : value(std::move(v)) {}
    FieldUpdate(const char *text) : value(text) {}
    FieldUpdate(const QString &text) : value(text) {}
    FieldUpdate(int i) : value(i) {}
    FieldUpdate(qint64 i) : value(i) {}
    FieldUpdate(double d) : value(d) {}
    FieldUpdate(bool b) : value(b) {}
};

using FieldUpdates = std::map<QString, FieldUpdate>;

// Adds each element not already in the array (the field becomes an array if it was not).
FieldUpdate arrayUnion(Value::Array elements);
// Removes every occurrence of each element (the field becomes an empty array if it was not).
FieldUpdate arrayRemove(Value::Array elements);
FieldUpdate deleteField();

// Applies the updates to a document's fields; the same rules in every backend.
void applyUpdates(Value::Map &fields, const FieldUpdates &updates);

} // namespace vendara
