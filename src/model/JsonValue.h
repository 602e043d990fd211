#pragma once

#include "model/Value.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vendara {

// JSON text for document values, for the admin tool and the catalog files.
//
// Numbers keep their kind: digits alone are an integer, a dot or exponent makes a double.
// In the exact form, values JSON has no word for are wrapped: {"$timestamp": "ISO 8601"},
// {"$bytes": "Base64"}, {"$double": "NaN" | "Infinity" | "-Infinity"}; the reader accepts
// these wrappers in any input. The plain form writes timestamps as ISO 8601 text and bytes
// as Base64 text, for people and scripts that only read.
namespace JsonValue {

enum class Form { Exact, Plain };

QByteArray write(const Value &value, Form form = Form::Exact);

// On failure returns nullopt and sets `error` to one line with the position.
std::optional<Value> parse(const QByteArray &text, QString *error = nullptr);

// A JSON array of objects read as the objects' maps, each built once: for files of many
// documents. `isArray` is false when the text is valid JSON but not an array; otherwise
// `firstNonObject` is the index of the first element that is not an object (`objects` then
// holds only those before it), or -1. On invalid JSON nullopt, and `error` as parse() says it.
struct ObjectList {
    bool isArray = false;
    qsizetype firstNonObject = -1;
    std::vector<Value::Map> objects;
};
std::optional<ObjectList> parseObjectList(const QByteArray &text, QString *error = nullptr);
// The same, handing the objects to `part` as they are read, `partSize` at a time (fewer in the
// last), so that they can be used while the rest is read; `objects` is then left empty.
// `part` returns false to stop reading: the result is then nullopt with `error` "stopped".
using ObjectPart = std::function<bool(std::vector<Value::Map> &objects)>;
std::optional<ObjectList> parseObjectList(const QByteArray &text, QString *error,
                                          qsizetype partSize, const ObjectPart &part);

// A decimal literal as a double; nullopt with `why` when it does not fit one (overflow to an
// infinity, or a non-zero literal that would become 0), so no number is silently changed.
std::optional<double> doubleFromLiteral(const QByteArray &literal, QString *why = nullptr);

} // namespace JsonValue

} // namespace vendara
