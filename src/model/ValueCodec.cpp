/*
 * Encodes Values as CBOR into a byte array and decodes them back, as a whole value, as a top-level
 * map, or as only some top-level fields. Writer appends heads and payloads straight into one
 * array. Before writing, encodedSize computes the array's capacity from the same rules (headSize,
 * textSize). Reader moves a cursor through a byte range and accepts only definite lengths, a
 * nesting limit and the one tag. Its value() builds what it reads, while skip() checks without
 * building. Map keys go through a thread-local table, so repeated names share one QString. Every
 * decode entry point fails unless the whole input is used up.
 */
#include "model/ValueCodec.h"

#include <QtCore/qfloat16.h>

#include <QtCore/qcborcommon.h>
#include <array>
#include <cstring>
#include <limits>

namespace vendara::ValueCodec {

namespace {

// Tag number for a timestamp: an integer of microseconds since the Unix epoch, UTC.
constexpr QCborTag TimestampTag = QCborTag(0x5654);

// Writes what QCborStreamWriter wrote for these values, byte for byte (stored documents keep
// their bytes), straight into the array: the stream writer's device cost more than the bytes.
class Writer {
public:
    // The reservation is only a capacity hint. encode() passes encodedSize() here so that later
    // appends need not grow the array again.
    explicit Writer(qint64 expectedSize) { m_out.reserve(qsizetype(expectedSize)); }

    // Moves the bytes out. Call it once, after the last value has been written.
    QByteArray take() { return std::move(m_out); }

    // A map is major type 5 with its entry count. Each key follows as text, then its value, in the
    // map's iteration order.
    void map(const Value::Map &map) {
        head(5, map.size());
        for (const auto &[key, element] : map) {
            text(key);
            value(element);
        }
    }

    void value(const Value &value) {
        switch (value.type()) {
        // Null and the booleans are single bytes: 0xf6, 0xf5 and 0xf4, which are major 7 with info
        // 22, 21 and 20. Reader::value maps them back.
        case Value::Type::Null:
            m_out.append(char(0xf6));
            break;
        case Value::Type::Boolean:
            m_out.append(char(*value.toBool() ? 0xf5 : 0xf4));
            break;
        case Value::Type::Integer:
            integer(*value.toInteger());
            break;
        // A double is always the 9-byte form: 0xfb, then the IEEE bits, most significant byte
        // first. It is never shortened, so 41.0 decodes as a double again. encodedSize() counts 9
        // to match.
        case Value::Type::Double: {
            const double d = *value.toDouble();
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            char bytes[9];
            bytes[0] = char(0xfb);
            for (int i = 0; i < 8; ++i) {
                bytes[1 + i] = char(bits >> (56 - 8 * i));
            }
            m_out.append(bytes, sizeof bytes);
            break;
        }
        case Value::Type::Timestamp:
            // The tag number needs a two-byte argument, so the tag head takes 3 bytes. The
            // microseconds follow as a plain integer.
            head(6, quint64(TimestampTag));
            integer(value.toTimestamp()->micros);
            break;
        case Value::Type::String:
            text(*value.toString());
            break;
        case Value::Type::Bytes: {
            const QByteArray bytes = *value.toBytes();
            // Byte strings are major 2 with the byte count, then the raw bytes unchanged.
            head(2, quint64(bytes.size()));
            m_out.append(bytes);
            break;
        }
        case Value::Type::Array:
            // Arrays are major 4 with the element count, then each element recursively. Nesting is
            // not limited here, only on reading.
            head(4, value.array()->size());
            for (const Value &element : *value.array()) {
                this->value(element);
            }
            break;
        case Value::Type::Map:
            map(*value.map());
            break;
        }
    }

private:
    QByteArray m_out;

    // The shortest head, as CBOR's preferred serialisation has it.
    void head(int major, quint64 arg) {
        char bytes[9];
        const char type = char(major << 5);
        int n = 0;
        // Arguments below 24 go in the initial byte itself. Larger ones use info 24, 25, 26 or 27
        // to announce 1, 2, 4 or 8 big-endian bytes. For example, head(0, 500): 500 is above 0xff,
        // so size is 2, the initial byte is 0x19, then come 0x01 and 0xf4.
        if (arg < 24) {
            bytes[n++] = char(type | char(arg));
        } else {
            const int size = arg <= 0xff ? 1 : arg <= 0xffff ? 2 : arg <= 0xffffffffu ? 4 : 8;
            bytes[n++] = char(type | char(size == 1 ? 24 : size == 2 ? 25 : size == 4 ? 26 : 27));
            for (int i = size - 1; i >= 0; --i) {
                bytes[n++] = char(arg >> (8 * i));
            }
        }
        m_out.append(bytes, n);
    }

    // CBOR stores a negative n as major 1 with argument -1-n, so -1 becomes 0x20 and -500 becomes
    // argument 499. The smallest qint64 gives the largest qint64 as argument, so nothing
    // overflows.
    void integer(qint64 i) {
        if (i < 0) {
            head(1, quint64(-1 - i));
        } else {
            head(0, quint64(i));
        }
    }

    void text(const QString &text) {
        const auto *units = text.utf16();
        const qsizetype size = text.size();
        qsizetype i = 0;
        // Scans for the first non-ASCII unit. If there is one, the text goes through toUtf8 and
        // the head takes the UTF-8 byte count.
        while (i < size && units[i] < 0x80) {
            ++i;
        }
        if (i < size) {
            const QByteArray utf8 = text.toUtf8();
            head(3, quint64(utf8.size()));
            m_out.append(utf8);
            return;
        }
        // When every unit is ASCII, the UTF-16 length equals the UTF-8 byte count. The head is
        // written at once and each unit is narrowed to one byte in place, with no separate UTF-8
        // array. For example, "name" becomes 0x64 and four bytes.
        head(3, quint64(size));
        const qsizetype at = m_out.size();
        m_out.resize(at + size);
        char *out = m_out.data() + at;
        for (i = 0; i < size; ++i) {
            out[i] = char(units[i]);
        }
    }
};

// A reader for exactly what write() produces (definite lengths only). Qt's stream reader
// copies every string chunk by chunk, which made decoding a day of appointments slow.
class Reader {
public:
    // Keeps raw pointers into `bytes` without copying. The array must outlive the reader and stay
    // unchanged while it reads.
    Reader(const QByteArray &bytes)
        : m_p(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_end(m_p + bytes.size()) {}

    bool atEnd() const { return m_p == m_end; }

    // Reads one value at the cursor and advances past it. Malformed, truncated or unsupported
    // input returns nullopt, leaving the cursor wherever reading stopped.
    std::optional<Value> value(int depth) {
        int major;
        quint64 arg;
        uchar info;
        // Depth 0 is the document; its fields may nest MaxFieldNesting containers.
        if (depth > MaxFieldNesting + 1 || !head(major, arg, info)) {
            return std::nullopt;
        }
        switch (major) {
        case 0:
            // An unsigned argument above the qint64 maximum cannot be held in a Value, so it is
            // refused rather than wrapped.
            if (arg > quint64(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            return Value(qint64(arg));
        case 1:
            if (arg > quint64(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            // The inverse of Writer::integer: argument 0 gives -1, and the qint64 maximum gives
            // the qint64 minimum.
            return Value(qint64(-1) - qint64(arg));
        case 2: {
            // The declared length is checked against the bytes left before any copy. A length
            // larger than the input fails instead of reading past the end.
            if (!has(arg)) {
                return std::nullopt;
            }
            const QByteArray bytes(reinterpret_cast<const char *>(m_p), qsizetype(arg));
            m_p += arg;
            return Value::bytes(bytes);
        }
        case 3: {
            auto text = string(arg);
            if (!text) {
                return std::nullopt;
            }
            return Value(std::move(*text));
        }
        case 4: {
            Value::Array elements;
            // The count comes from the input, so at most 1024 slots are reserved up front. A
            // longer array grows as its elements actually arrive, and a count larger than the
            // input fails when the bytes run out.
            elements.reserve(size_t(std::min<quint64>(arg, 1024)));
            for (quint64 i = 0; i < arg; ++i) {
                auto element = value(depth + 1);
                if (!element) {
                    return std::nullopt;
                }
                elements.push_back(std::move(*element));
            }
            return Value(std::move(elements));
        }
        case 5: {
            auto entries = map(arg, depth);
            if (!entries) {
                return std::nullopt;
            }
            return Value(std::move(*entries));
        }
        case 6: {
            if (arg != quint64(TimestampTag)) {
                return std::nullopt;
            }
            // The tagged integer is read at the tag's own depth, since a timestamp adds no
            // container level. Anything other than an integer inside the tag fails.
            auto micros = value(depth); // the tag wraps an integer: no deeper nesting
            if (!micros || !micros->toInteger()) {
                return std::nullopt;
            }
            return Value(Timestamp{*micros->toInteger()});
        }
        case 7:
            // Major 7 is told apart by its info, not its argument. Info 20, 21 and 22 are false,
            // true and null. For 25, 26 and 27, head() has already read 2, 4 or 8 float bytes into
            // `arg`. Any other simple value fails.
            switch (info) {
            case 20:
                return Value(false);
            case 21:
                return Value(true);
            case 22:
                return Value();
            case 25: {
                // Half and single precision are accepted and widened to double, though Writer only
                // produces the 8-byte form.
                const quint16 bits = quint16(arg);
                qfloat16 half;
                std::memcpy(static_cast<void *>(&half), &bits, sizeof half);
                return Value(double(float(half)));
            }
            case 26: {
                const quint32 bits = quint32(arg);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return Value(double(f));
            }
            case 27: {
                double d;
                std::memcpy(&d, &arg, sizeof d);
                return Value(d);
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // The `count` entries of a map whose head was read at `depth`.
    std::optional<Value::Map> map(quint64 count, int depth) {
        Value::Map entries;
        for (quint64 i = 0; i < count; ++i) {
            int keyMajor;
            quint64 keyLength;
            uchar keyInfo;
            // Keys must be text strings (major 3), and any other key type fails the whole map. A
            // key repeated in the input keeps its last value, because insert_or_assign replaces.
            if (!head(keyMajor, keyLength, keyInfo) || keyMajor != 3) {
                return std::nullopt;
            }
            auto key = internedKey(keyLength);
            if (!key) {
                return std::nullopt;
            }
            auto element = value(depth + 1);
            if (!element) {
                return std::nullopt;
            }
            entries.insert_or_assign(entries.end(), std::move(*key), std::move(*element));
        }
        return entries;
    }

    // The top-level map, built as it is read (not copied out of a Value).
    std::optional<Value::Map> topLevelMap() {
        int major;
        quint64 arg;
        uchar info;
        if (!head(major, arg, info) || major != 5) {
            return std::nullopt;
        }
        // The entries are read at depth 1, the depth value(0) would give them, so decode and
        // decodeMap apply the same nesting limit.
        return map(arg, 0);
    }

    // Steps over one value as value() would read it, building nothing.
    bool skip(int depth) {
        int major;
        quint64 arg;
        uchar info;
        // Applies the same depth limit and head checks as value(), case by case. A damaged field
        // therefore fails decodeFields just as it fails decodeMap.
        if (depth > MaxFieldNesting + 1 || !head(major, arg, info)) {
            return false;
        }
        switch (major) {
        case 0:
        case 1:
            return arg <= quint64(std::numeric_limits<qint64>::max());
        case 2:
        case 3:
            if (!has(arg)) {
                return false;
            }
            m_p += arg;
            return true;
        case 4:
            for (quint64 i = 0; i < arg; ++i) {
                if (!skip(depth + 1)) {
                    return false;
                }
            }
            return true;
        case 5:
            for (quint64 i = 0; i < arg; ++i) {
                // Keys are stepped over by their length through key(nullptr), without building or
                // interning a name.
                if (!key(nullptr) || !skip(depth + 1)) {
                    return false;
                }
            }
            return true;
        case 6: {
            if (arg != quint64(TimestampTag)) {
                return false;
            }
            int innerMajor;
            quint64 micros;
            uchar innerInfo;
            // The timestamp's inner value must be an integer head (major 0 or 1) in qint64 range,
            // as value() requires.
            return head(innerMajor, micros, innerInfo) && innerMajor <= 1 &&
                   micros <= quint64(std::numeric_limits<qint64>::max());
        }
        case 7:
            return info == 20 || info == 21 || info == 22 || info == 25 || info == 26 || info == 27;
        }
        return false;
    }

    // The top-level map, with only the fields in `wanted` built.
    std::optional<Value::Map> fields(const QStringList &wanted) {
        int major;
        quint64 arg;
        uchar info;
        if (!head(major, arg, info) || major != 5) {
            return std::nullopt;
        }
        Value::Map entries;
        for (quint64 i = 0; i < arg; ++i) {
            QString name;
            if (!key(&name)) {
                return std::nullopt;
            }
            // wanted.contains searches the list once per key. Unwanted fields are still checked by
            // skip(1), so a damaged field fails the decode even when it was not asked for.
            if (!wanted.contains(name)) {
                if (!skip(1)) {
                    return std::nullopt;
                }
                continue;
            }
            // Wanted fields are read at depth 1, as in topLevelMap().
            auto element = value(1);
            if (!element) {
                return std::nullopt;
            }
            entries.insert_or_assign(entries.end(), std::move(name), std::move(*element));
        }
        return entries;
    }

private:
    // A map key (text); its name when `name` is given.
    bool key(QString *name) {
        int keyMajor;
        quint64 keyLength;
        uchar keyInfo;
        if (!head(keyMajor, keyLength, keyInfo) || keyMajor != 3) {
            return false;
        }
        // With no name to fill, the key is only checked for length and skipped.
        if (!name) {
            if (!has(keyLength)) {
                return false;
            }
            m_p += keyLength;
            return true;
        }
        auto text = internedKey(keyLength);
        if (!text) {
            return false;
        }
        *name = *text;
        return true;
    }

    const uchar *m_p;
    const uchar *m_end;

    // True when at least n unread bytes remain. The cursor never passes m_end, so the difference
    // is never negative.
    bool has(quint64 n) const { return quint64(m_end - m_p) >= n; }

    bool head(int &major, quint64 &arg, uchar &info) {
        if (!has(1)) {
            return false;
        }
        // The top three bits of the initial byte are the major type and the low five the info.
        // Info 0–23 is the argument itself; 24–27 are followed by 1, 2, 4 or 8 big-endian argument
        // bytes. For example, 0x19 0x01 0xf4 gives major 0, argument 500.
        const uchar initial = *m_p++;
        major = initial >> 5;
        info = initial & 0x1f;
        if (info < 24) {
            arg = info;
            return true;
        }
        const int size = info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
        if (size == 0 || !has(quint64(size))) {
            return false; // indefinite lengths and reserved values are not ours
        }
        arg = 0;
        for (int i = 0; i < size; ++i) {
            arg = (arg << 8) | *m_p++;
        }
        return true;
    }

    std::optional<QString> string(quint64 length) {
        if (!has(length)) {
            return std::nullopt;
        }
        // Value strings are decoded into a fresh QString each time. Only map keys go through the
        // shared table.
        QString text = QString::fromUtf8(reinterpret_cast<const char *>(m_p), qsizetype(length));
        m_p += length;
        return text;
    }

    // Field names repeat in every document: an ASCII one comes from a small table of this
    // thread's names, so that documents share one QString per name.
    static constexpr size_t TableSize = 1024;
    using Table = std::array<QString, TableSize>;

    // The hash of an ASCII text; nullopt for any other.
    static std::optional<quint32> asciiHash(const char *bytes, quint64 length) {
        // Hashes the bytes while OR-ing them together. Any byte with the high bit set pushes the
        // OR to 0x80 or above, which marks the text as non-ASCII, and then no hash is returned.
        quint32 hash = 2166136261u; // FNV-1a
        uchar all = 0;
        for (quint64 i = 0; i < length; ++i) {
            all |= uchar(bytes[i]);
            hash = (hash ^ uchar(bytes[i])) * 16777619u;
        }
        return all < 0x80 ? std::optional(hash) : std::nullopt;
    }
    static bool holds(const QString &slot, const char *bytes, quint64 length) {
        if (slot.size() != qsizetype(length)) {
            return false;
        }
        const QChar *units = slot.constData();
        for (quint64 i = 0; i < length; ++i) {
            // Compares one UTF-16 unit with one byte. This is exact because the table only ever
            // holds ASCII names.
            if (units[i].unicode() != uchar(bytes[i])) {
                return false;
            }
        }
        return true;
    }

    // A name has two places, so that two names meeting in one place both stay.
    static QString sharedName(const char *bytes, quint64 length) {
        // Each thread has its own table, so lookups need no lock. The returned QString is a copy
        // of the table entry.
        thread_local Table names;
        // Empty and non-ASCII names bypass the table and get a fresh QString.
        const auto hash = length > 0 ? asciiHash(bytes, length) : std::nullopt;
        if (!hash) {
            return QString::fromUtf8(bytes, qsizetype(length));
        }
        QString &first = names[*hash % TableSize];
        if (holds(first, bytes, length)) {
            return first;
        }
        // The second place comes from the hash's higher bits. For example, hash 5000 has its first
        // place at 5000 % 1024 = 904 and its second at 5000 / 1024 % 1024 = 4.
        QString &second = names[(*hash / TableSize) % TableSize];
        if (holds(second, bytes, length)) {
            return second;
        }
        // On a miss, the name fills the first place if it is null. Otherwise it replaces whatever
        // is in the second place. A name pushed out is simply created again the next time it is
        // read.
        QString &place = first.isNull() ? first : second;
        // fromLatin1 gives the same text here, since every byte is already known to be ASCII.
        place = QString::fromLatin1(bytes, qsizetype(length));
        return place;
    }

    std::optional<QString> internedKey(quint64 length) {
        if (!has(length)) {
            return std::nullopt;
        }
        const char *bytes = reinterpret_cast<const char *>(m_p);
        // Names of up to SharedNameMax bytes are shared through the table. Longer ones are decoded
        // as UTF-8 each time.
        QString name = length <= SharedNameMax ? sharedName(bytes, length)
                                               : QString::fromUtf8(bytes, qsizetype(length));
        m_p += length;
        return name;
    }
    static constexpr quint64 SharedNameMax = 64;
};

qint64 headSize(quint64 arg) {
    // The length head() writes for this argument: 1 byte below 24, otherwise 1 plus 1, 2, 4 or 8
    // argument bytes. For example, 500 gives 3.
    return arg < 24 ? 1 : arg <= 0xff ? 2 : arg <= 0xffff ? 3 : arg <= 0xffffffffu ? 5 : 9;
}

// Counts UTF-8 bytes from the UTF-16 units without converting, then adds the head for that count.
// For example, "é" (U+00E9) is 2 bytes, so 3 in all.
qint64 textSize(const QString &text) {
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is four bytes, two per half.
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return headSize(quint64(bytes)) + bytes;
}

} // namespace

// Follows Writer::value case by case so that encode() can reserve ahead. A Map value hands over to
// the map overload.
qint64 encodedSize(const Value &value) {
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Boolean:
        return 1;
    case Value::Type::Integer: {
        const qint64 i = *value.toInteger();
        // Uses the same argument Writer::integer writes, -1-i for negatives. So -1 counts 1 byte
        // and 1000 counts 3.
        return headSize(i < 0 ? quint64(-1 - i) : quint64(i));
    }
    case Value::Type::Double:
        return 9; // always written as a 64-bit float

    case Value::Type::Timestamp:
        // The tag head (3 bytes for this tag number) plus the head of the microseconds' integer.
        return headSize(quint64(TimestampTag)) + encodedSize(Value(value.toTimestamp()->micros));
    case Value::Type::String:
        return textSize(*value.toString());
    case Value::Type::Bytes: {
        const qint64 n = value.toBytes()->size();
        return headSize(quint64(n)) + n;
    }
    case Value::Type::Array: {
        qint64 size = headSize(value.array()->size());
        for (const Value &element : *value.array()) {
            size += encodedSize(element);
        }
        return size;
    }
    case Value::Type::Map:
        return encodedSize(*value.map());
    }
    return 0;
}

qint64 encodedSize(const Value::Map &map) {
    qint64 size = headSize(map.size());
    for (const auto &[key, element] : map) {
        size += textSize(key) + encodedSize(element);
    }
    return size;
}

QByteArray encode(const Value &value) {
    Writer out(encodedSize(value));
    out.value(value);
    return out.take();
}

QByteArray encodeMap(const Value::Map &map) {
    Writer out(encodedSize(map));
    out.map(map);
    return out.take();
}

// Trailing bytes after the first value make the whole decode fail, as do truncated ones.
std::optional<Value> decode(const QByteArray &bytes) {
    Reader reader(bytes);
    auto value = reader.value(0);
    if (!value || !reader.atEnd()) {
        return std::nullopt;
    }
    return value;
}

// Unlike decode, this fails unless the top-level value is a map.
std::optional<Value::Map> decodeMap(const QByteArray &bytes) {
    Reader reader(bytes);
    auto map = reader.topLevelMap();
    if (!map || !reader.atEnd()) {
        return std::nullopt;
    }
    return map;
}

// Requested names the document lacks are simply absent from the result; they cause no failure.
std::optional<Value::Map> decodeFields(const QByteArray &bytes, const QStringList &fields) {
    Reader reader(bytes);
    auto map = reader.fields(fields);
    if (!map || !reader.atEnd()) {
        return std::nullopt;
    }
    return map;
}

} // namespace vendara::ValueCodec
