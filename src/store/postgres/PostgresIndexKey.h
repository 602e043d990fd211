#pragma once

#include "model/Value.h"

#include <QByteArray>

namespace vendara {

// The sort key a field's value gets in the field index: the type order in the first byte,
// then bytes that sort (as PostgreSQL compares bytea) no later than any greater value's.
// Keys of different values may tie (integers and doubles of nearly equal value, long texts
// sharing a prefix, all arrays, all maps), never invert; readers keep the exact order and
// the exact range test. So a range [lower, upper) is found among keys in [of(lower), of(upper)].
namespace PostgresIndexKey {

// Texts and bytes are keyed by this many leading bytes.
constexpr int PrefixBytes = 64;

QByteArray of(const Value &value);

} // namespace PostgresIndexKey

} // namespace vendara
