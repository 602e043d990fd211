#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vendara {

// A point in time, UTC, in microseconds since the Unix epoch.
struct Timestamp {
    qint64 micros = 0;

    static Timestamp fromDateTime(const QDateTime &dateTime);
    static Timestamp now();
    QDateTime toDateTime() const; // UTC, millisecond precision (QDateTime's own)
    QString toIsoString() const;  // "2026-12-13T09:30:00.000001Z"; fraction only when needed
    static std::optional<Timestamp> fromIsoString(const QString &text);

    auto operator<=>(const Timestamp &) const = default;
};

// Orders field names exactly as QString's operator< does (by UTF-16 code unit, then length),
// but inline: a day's appointments are built and read field by field, tens of thousands of
// lookups. Other key types compare as std::less<> would.
struct FieldNameLess {
    using is_transparent = void;

    static bool less(const char16_t *a, qsizetype aSize, const char16_t *b, qsizetype bSize) {
        const qsizetype n = aSize < bSize ? aSize : bSize;
        for (qsizetype i = 0; i < n; ++i) {
            if (a[i] != b[i]) {
                return a[i] < b[i];
            }
        }
        return aSize < bSize;
    }
    // -1, 0 or 1 as the UTF-16 text `a` compares with the Latin-1 text `b`.
    static int compare(const char16_t *a, qsizetype aSize, const char *b, qsizetype bSize) {
        const qsizetype n = aSize < bSize ? aSize : bSize;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = uchar(b[i]);
            if (a[i] != c) {
                return a[i] < c ? -1 : 1;
            }
        }
        return aSize < bSize ? -1 : aSize > bSize ? 1 : 0;
    }

    static const char16_t *units(const QString &s) {
        return reinterpret_cast<const char16_t *>(s.constData());
    }
    bool operator()(const QString &a, const QString &b) const {
        return less(units(a), a.size(), units(b), b.size());
    }
    bool operator()(const QString &a, QLatin1String b) const {
        return compare(units(a), a.size(), b.data(), b.size()) < 0;
    }
    bool operator()(QLatin1String a, const QString &b) const {
        return compare(units(b), b.size(), a.data(), a.size()) > 0;
    }
    template <class A, class B> bool operator()(const A &a, const B &b) const {
        return std::less<>()(a, b);
    }
};

// A typed document value. Integers and doubles are distinct (41 is not 41.0); equality is
// exact. Ordering is by type first (null, boolean, number, timestamp, string, bytes, array,
// map), numbers compared by value across integer and double.
class Value {
public:
    enum class Type { Null, Boolean, Integer, Double, Timestamp, String, Bytes, Array, Map };
    using Array = std::vector<Value>;
    // Transparent: fields are found by a QLatin1String without building a QString.
    using Map = std::map<QString, Value, FieldNameLess>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : m_data(b) {}
    Value(int i)
        : m_data(qint64(i)) {}
    Value(qint64 i)
        : m_data(i) {}
    Value(double d)
        : m_data(d) {}
    Value(Timestamp t)
        : m_data(t) {}
    Value(const QString &s)
        : m_data(s) {}
    Value(const char *utf8)
        : m_data(QString::fromUtf8(utf8)) {}
    Value(Array a)
        : m_data(std::make_shared<const Array>(std::move(a))) {}
    Value(Map m)
        : m_data(std::make_shared<const Map>(std::move(m))) {}
    static Value bytes(const QByteArray &b) {
        Value v;
        v.m_data = b;
        return v;
    }

    Type type() const { return Type(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Double; }

    std::optional<bool> toBool() const;
    std::optional<qint64> toInteger() const; // integers only
    std::optional<double> toDouble() const;  // doubles only
    std::optional<double> toNumber() const;  // integers or doubles, as double
    std::optional<Timestamp> toTimestamp() const;
    std::optional<QString> toString() const;
    std::optional<QByteArray> toBytes() const;
    const Array *array() const; // nullptr when not an array
    const Map *map() const;     // nullptr when not a map
    // The elements when this is an array whose every element is a map; nullptr otherwise.
    const Array *arrayOfMaps() const;

    // 0 null, 1 boolean, 2 number, 3 timestamp, 4 string, 5 bytes, 6 array, 7 map.
    int typeOrder() const;

    friend bool operator==(const Value &a, const Value &b);
    friend std::strong_ordering operator<=>(const Value &a, const Value &b);

    // Readable text for the console and the admin tool (not an encoding).
    QString debugText() const;

private:
    std::variant<std::monostate, bool, qint64, double, Timestamp, QString, QByteArray,
                 std::shared_ptr<const Array>, std::shared_ptr<const Map>>
        m_data;
};

// A map entry of one type, or nullopt when absent or of another type.
std::optional<QString> stringIn(const Value::Map &map, QLatin1String key);
std::optional<qint64> integerIn(const Value::Map &map, QLatin1String key);

// Type names as the admin tool and error messages say them.
QString typeName(Value::Type type);

// The deepest a field's value may nest arrays and maps; every reader and writer of values
// allows at least this, and the store refuses more before anything is written.
inline constexpr int MaxFieldNesting = 64;
// Arrays and maps nested in `value`, itself included: 0 for a scalar, 1 for [1, 2].
// Stops counting past `limit`.
int nestingDepth(const Value &value, int limit = MaxFieldNesting + 1);

} // namespace vendara
