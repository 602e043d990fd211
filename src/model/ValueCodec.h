#pragma once

#include "model/Value.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace vendara {

// The storage encoding of documents: CBOR, exact for every value. Integers stay integers,
// doubles stay doubles (even 41.0), bytes are byte strings and timestamps are microseconds
// under a tag of ours.
namespace ValueCodec {

QByteArray encode(const Value &value);
QByteArray encodeMap(const Value::Map &map);

// The length of encode(value) / encodeMap(map), without encoding.
qint64 encodedSize(const Value &value);
qint64 encodedSize(const Value::Map &map);

// The largest stored document: a write that would make one larger is refused.
inline constexpr qint64 MaxDocumentBytes = qint64(16) << 20;

// nullopt when the bytes are not an encoding we wrote.
std::optional<Value> decode(const QByteArray &bytes);
std::optional<Value::Map> decodeMap(const QByteArray &bytes);
// Only the top-level fields named in `fields`; the others are checked and stepped over
// without being built. nullopt as decodeMap.
std::optional<Value::Map> decodeFields(const QByteArray &bytes, const QStringList &fields);

} // namespace ValueCodec

} // namespace vendara
