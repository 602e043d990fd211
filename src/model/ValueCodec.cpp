#include "ValueCodec.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>

namespace vendara::ValueCodec {

namespace {

// Tag number for a timestamp: an integer of microseconds since the Unix epoch, UTC.
constexpr QCborTag TimestampTag = QCborTag(0x5654);

void write(QCborStreamWriter &out, const Value &value)
{
    switch (value.type()) {
    case Value::Type::Null: out.append(nullptr); break;
    case Value::Type::Boolean: out.append(*value.toBool()); break;
    case Value::Type::Integer: out.append(*value.toInteger()); break;
    case Value::Type::Double: out.append(*value.toDouble()); break;
    case Value::Type::Timestamp:
        out.append(TimestampTag);
        out.append(value.toTimestamp()->micros);
        break;
    case Value::Type::String: out.append(*value.toString()); break;
    case Value::Type::Bytes: out.append(*value.toBytes()); break;
    case Value::Type::Array:
        out.startArray(quint64(value.array()->size()));
        for (const Value &element : *value.array()) {
            write(out, element);
        }
        out.endArray();
        break;
    case Value::Type::Map:
        out.startMap(quint64(value.map()->size()));
        for (const auto &[key, element] : *value.map()) {
            out.append(key);
            write(out, element);
        }
        out.endMap();
        break;
    }
}

std::optional<QString> readString(QCborStreamReader &in)
{
    QString text;
    auto chunk = in.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        text += chunk.data;
        chunk = in.readString();
    }
    if (chunk.status == QCborStreamReader::Error) {
        return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> readBytes(QCborStreamReader &in)
{
    QByteArray bytes;
    auto chunk = in.readByteArray();
    while (chunk.status == QCborStreamReader::Ok) {
        bytes += chunk.data;
        chunk = in.readByteArray();
    }
    if (chunk.status == QCborStreamReader::Error) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<Value> read(QCborStreamReader &in, int depth)
{
    if (depth > 64) {
        return std::nullopt;
    }
    switch (in.type()) {
    case QCborStreamReader::UnsignedInteger: {
        const quint64 u = quint64(in.toUnsignedInteger());
        in.next();
        if (u > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return Value(qint64(u));
    }
    case QCborStreamReader::NegativeInteger: {
        const qint64 i = qint64(in.toInteger());
        in.next();
        return Value(i);
    }
    case QCborStreamReader::Float16:
        return [&] { const double d = double(in.toFloat16()); in.next(); return Value(d); }();
    case QCborStreamReader::Float:
        return [&] { const double d = double(in.toFloat()); in.next(); return Value(d); }();
    case QCborStreamReader::Double:
        return [&] { const double d = in.toDouble(); in.next(); return Value(d); }();
    case QCborStreamReader::SimpleType: {
        const auto simple = in.toSimpleType();
        in.next();
        if (simple == QCborSimpleType::False) {
            return Value(false);
        }
        if (simple == QCborSimpleType::True) {
            return Value(true);
        }
        if (simple == QCborSimpleType::Null) {
            return Value();
        }
        return std::nullopt;
    }
    case QCborStreamReader::String: {
        auto text = readString(in);
        if (!text) {
            return std::nullopt;
        }
        return Value(*text);
    }
    case QCborStreamReader::ByteArray: {
        auto bytes = readBytes(in);
        if (!bytes) {
            return std::nullopt;
        }
        return Value::bytes(*bytes);
    }
    case QCborStreamReader::Tag: {
        const QCborTag tag = in.toTag();
        in.next();
        if (tag != TimestampTag || !in.isInteger()) {
            return std::nullopt;
        }
        auto micros = read(in, depth + 1);
        if (!micros || !micros->toInteger()) {
            return std::nullopt;
        }
        return Value(Timestamp{*micros->toInteger()});
    }
    case QCborStreamReader::Array: {
        Value::Array elements;
        if (in.isLengthKnown()) {
            elements.reserve(size_t(in.length()));
        }
        in.enterContainer();
        while (in.lastError() == QCborError::NoError && in.hasNext()) {
            auto element = read(in, depth + 1);
            if (!element) {
                return std::nullopt;
            }
            elements.push_back(std::move(*element));
        }
        if (in.lastError() != QCborError::NoError || !in.leaveContainer()) {
            return std::nullopt;
        }
        return Value(std::move(elements));
    }
    case QCborStreamReader::Map: {
        Value::Map entries;
        in.enterContainer();
        while (in.lastError() == QCborError::NoError && in.hasNext()) {
            if (!in.isString()) {
                return std::nullopt;
            }
            auto key = readString(in);
            if (!key) {
                return std::nullopt;
            }
            auto element = read(in, depth + 1);
            if (!element) {
                return std::nullopt;
            }
            entries.insert_or_assign(std::move(*key), std::move(*element));
        }
        if (in.lastError() != QCborError::NoError || !in.leaveContainer()) {
            return std::nullopt;
        }
        return Value(std::move(entries));
    }
    default: return std::nullopt;
    }
}

} // namespace

QByteArray encode(const Value &value)
{
    QByteArray bytes;
    QCborStreamWriter out(&bytes);
    write(out, value);
    return bytes;
}

QByteArray encodeMap(const Value::Map &map)
{
    QByteArray bytes;
    QCborStreamWriter out(&bytes);
    out.startMap(quint64(map.size()));
    for (const auto &[key, element] : map) {
        out.append(key);
        write(out, element);
    }
    out.endMap();
    return bytes;
}

std::optional<Value> decode(const QByteArray &bytes)
{
    QCborStreamReader in(bytes);
    auto value = read(in, 0);
    if (!value || in.lastError() != QCborError::NoError || in.currentOffset() != bytes.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Value::Map> decodeMap(const QByteArray &bytes)
{
    auto value = decode(bytes);
    if (!value || !value->map()) {
        return std::nullopt;
    }
    return *value->map();
}

} // namespace vendara::ValueCodec
