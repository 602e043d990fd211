#include "store/postgres/PostgresIndexKey.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace vendara::PostgresIndexKey {

namespace {

void appendBigEndian(QByteArray &key, quint64 bits) {
    char bytes[8];
    qToBigEndian(bits, bytes);
    key.append(bytes, 8);
}

// Doubles as unsigned integers in numeric order: NaN first, -0.0 and 0.0 alike.
quint64 orderedBits(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    if (d == 0) {
        d = 0; // -0.0 ties with 0.0; the exact order decides between them
    }
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
}

} // namespace

QByteArray of(const Value &value) {
    QByteArray key(1, char(value.typeOrder()));
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Array:
    case Value::Type::Map:
        break;
    case Value::Type::Boolean:
        key.append(*value.toBool() ? '\1' : '\0');
        break;
    // Rounding an integer to the nearest double never inverts an order.
    case Value::Type::Integer:
        appendBigEndian(key, orderedBits(double(*value.toInteger())));
        break;
    case Value::Type::Double:
        appendBigEndian(key, orderedBits(*value.toDouble()));
        break;
    case Value::Type::Timestamp:
        appendBigEndian(key, quint64(value.toTimestamp()->micros) ^ 0x8000000000000000ULL);
        break;
    // UTF-8 byte order is code point order, the order of Value.
    case Value::Type::String:
        key.append(value.toString()->toUtf8().left(PrefixBytes));
        break;
    case Value::Type::Bytes:
        key.append(value.toBytes()->left(PrefixBytes));
        break;
    }
    return key;
}

} // namespace vendara::PostgresIndexKey
