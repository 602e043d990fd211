/*
 * Implements Timestamp's conversions between microseconds, QDateTime and ISO 8601 text, and
 * Value's accessors, each of which answers only when the stored variant alternative is exactly its
 * own type. Equality and the three-way order are built on those accessors. == demands the same
 * type, while <=> first ranks by typeOrder, so integers and doubles share one numeric rank and are
 * compared by value. debugText, typeName and nestingDepth walk the same variant to give console
 * text, error-message type names and the nesting count checked against MaxFieldNesting.
 */
#include "model/Value.h"

#include <QStringList>
#include <QTimeZone>
#include <algorithm>

#include <cstring>

#include <cmath>

namespace vendara {

// QDateTime carries only milliseconds, so the result is always a whole number of milliseconds:
// 1500 ms becomes 1500000 micros.
Timestamp Timestamp::fromDateTime(const QDateTime &dateTime) {
    return Timestamp{dateTime.toMSecsSinceEpoch() * 1000};
}

Timestamp Timestamp::now() {
    // Inherits the millisecond resolution of fromDateTime, so micros % 1000 is 0 for every value
    // this returns.
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

QDateTime Timestamp::toDateTime() const {
    // Floor division so that times before 1970 round towards the past.
    qint64 ms = micros / 1000;
    // Example: for -1500 micros, division truncates to -1 and the remainder -500 is negative, so
    // ms becomes -2, the millisecond that contains that instant.
    if (micros % 1000 < 0) {
        --ms;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QString Timestamp::toIsoString() const {
    qint64 seconds = micros / 1000000;
    // The same floor split for seconds: -1 micros gives seconds -1 and fraction 999999, so the
    // text is one second before the epoch followed by .999999.
    qint64 fraction = micros % 1000000;
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    QString text = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (fraction != 0) {
        // Pads to six digits, then strips trailing zeros: a fraction of 500000 prints as .5 and a
        // fraction of 1 prints as .000001.
        QString digits = QString::number(fraction).rightJustified(6, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0'))) {
            digits.chop(1);
        }
        text += QLatin1Char('.') + digits;
    }
    return text + QLatin1Char('Z');
}

std::optional<Timestamp> Timestamp::fromIsoString(const QString &text) {
    // Qt parses up to milliseconds; take the fraction ourselves to keep microseconds.
    QString rest = text.trimmed();
    qint64 fractionMicros = 0;
    const int dot = rest.indexOf(QLatin1Char('.'));
    // A dot at index 0 is not read as a fraction. The fraction ends at the first non-digit, so a
    // zone suffix such as Z after it stays in the text for Qt to parse.
    if (dot > 0) {
        int end = dot + 1;
        while (end < rest.size() && rest.at(end).isDigit()) {
            ++end;
        }
        QString digits = rest.mid(dot + 1, end - dot - 1);
        // A bare dot, or more than nine fraction digits, rejects the whole text rather than only
        // the fraction.
        if (digits.isEmpty() || digits.size() > 9) {
            return std::nullopt;
        }
        // Digits past the sixth are dropped, not rounded: .5 becomes 500000 micros and .1234567
        // becomes 123456.
        digits = digits.leftJustified(9, QLatin1Char('0'));
        fractionMicros = digits.left(6).toLongLong();
        // Qt then sees whole seconds only, and the saved fraction is added back after parsing.
        rest = rest.left(dot) + rest.mid(end);
    }
    QDateTime parsed = QDateTime::fromString(rest, Qt::ISODate);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return Timestamp{parsed.toSecsSinceEpoch() * 1000000 + fractionMicros};
}

std::optional<bool> Value::toBool() const {
    if (auto p = std::get_if<bool>(&m_data)) {
        return *p;
    }
    return std::nullopt;
}

std::optional<qint64> Value::toInteger() const {
    if (auto p = std::get_if<qint64>(&m_data)) {
        return *p;
    }
    return std::nullopt;
}

std::optional<double> Value::toDouble() const {
    if (auto p = std::get_if<double>(&m_data)) {
        return *p;
    }
    return std::nullopt;
}

// Integers are converted to double, so this is the only accessor that answers for both numeric
// types.
std::optional<double> Value::toNumber() const {
    if (auto p = std::get_if<qint64>(&m_data)) {
        return double(*p);
    }
    return toDouble();
}

std::optional<Timestamp> Value::toTimestamp() const {
    if (auto p = std::get_if<Timestamp>(&m_data)) {
        return *p;
    }
    return std::nullopt;
}

std::optional<QString> Value::toString() const {
    if (auto p = std::get_if<QString>(&m_data)) {
        return *p;
    }
    return std::nullopt;
}

std::optional<QByteArray> Value::toBytes() const {
    if (auto p = std::get_if<QByteArray>(&m_data)) {
        return *p;
    }
    return std::nullopt;
}

const Value::Array *Value::array() const {
    if (auto p = std::get_if<std::shared_ptr<const Array>>(&m_data)) {
        return p->get();
    }
    return nullptr;
}

const Value::Map *Value::map() const {
    if (auto p = std::get_if<std::shared_ptr<const Map>>(&m_data)) {
        return p->get();
    }
    return nullptr;
}

// An empty array counts: the loop finds no element that is not a map, so the elements are returned
// rather than nullptr.
const Value::Array *Value::arrayOfMaps() const {
    const Array *elements = array();
    if (!elements) {
        return nullptr;
    }
    for (const Value &element : *elements) {
        if (!element.map()) {
            return nullptr;
        }
    }
    return elements;
}

// Answers nullopt both for a missing key and for a key that holds another type. The lookup uses
// FieldNameLess's Latin-1 overloads, so no QString is built for the key.
std::optional<QString> stringIn(const Value::Map &map, QLatin1String key) {
    auto it = map.find(key);
    return it == map.end() ? std::nullopt : it->second.toString();
}

std::optional<qint64> integerIn(const Value::Map &map, QLatin1String key) {
    auto it = map.find(key);
    return it == map.end() ? std::nullopt : it->second.toInteger();
}

// Integer and Double share rank 2, so operator<=> passes both to compareNumbers instead of
// ordering them by type.
int Value::typeOrder() const {
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Boolean:
        return 1;
    case Type::Integer:
    case Type::Double:
        return 2;
    case Type::Timestamp:
        return 3;
    case Type::String:
        return 4;
    case Type::Bytes:
        return 5;
    case Type::Array:
        return 6;
    case Type::Map:
        return 7;
    }
    return 0;
}

namespace {

// Exact comparison of any two numbers; NaN sorts before every other number, and at equal
// value an integer sorts before a double so that the order agrees with equality.
std::strong_ordering compareNumbers(const Value &a, const Value &b) {
    // Both operands are numeric here, and only a double can be NaN.
    const bool aNan = a.type() == Value::Type::Double && std::isnan(*a.toDouble());
    const bool bNan = b.type() == Value::Type::Double && std::isnan(*b.toDouble());
    if (aNan || bNan) {
        // With one NaN, false <=> true is less, so the NaN side comes first; two NaNs compare
        // equal at this point.
        return bNan <=> aNan;
    }
    // long double holds every 64-bit integer exactly on the platforms we build for.
    const long double x =
        a.type() == Value::Type::Integer ? (long double)*a.toInteger() : (long double)*a.toDouble();
    const long double y =
        b.type() == Value::Type::Integer ? (long double)*b.toInteger() : (long double)*b.toDouble();
    if (x < y) {
        return std::strong_ordering::less;
    }
    if (x > y) {
        return std::strong_ordering::greater;
    }
    // Equal values of different types: Integer's enum value is below Double's, so 1 sorts before
    // 1.0, matching == which tells them apart. Equal values of the same type compare equal.
    return int(a.type()) <=> int(b.type());
}

// Unicode code point order (the order of UTF-8 bytes, which SQL indexes use), not the
// order of UTF-16 code units.
std::strong_ordering compareStrings(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *x = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *y = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i]) {
            auto fix = [](char16_t u) {
                // Surrogates move up to 0xF800–0xFFFF and 0xE000–0xFFFF moves down to
                // 0xD800–0xF7FF, so a character outside the basic plane sorts after every
                // basic-plane one. Example: U+1F600 (lead unit 0xD83D → 0xF83D) sorts after U+FFFD
                // (→ 0xF7FD).
                return u >= 0xD800 && u <= 0xDFFF ? int(u) + 0x2000
                       : u >= 0xE000              ? int(u) - 0x800
                                                  : int(u);
            };
            return fix(x[i]) <=> fix(y[i]);
        }
    }
    // When one text is a proper prefix of the other, the shorter one sorts first.
    return a.size() <=> b.size();
}

} // namespace

bool operator==(const Value &a, const Value &b) {
    // Types must match exactly, so Integer 1 and Double 1.0 are unequal, although <=> ranks them
    // alike.
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
    case Value::Type::Null:
        return true;
    case Value::Type::Boolean:
        return *a.toBool() == *b.toBool();
    case Value::Type::Integer:
        return *a.toInteger() == *b.toInteger();
    case Value::Type::Double: {
        // Bitwise-equal doubles are equal, so NaN equals itself and 0.0 differs from -0.0.
        const double x = *a.toDouble(), y = *b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Value::Type::Timestamp:
        return *a.toTimestamp() == *b.toTimestamp();
    case Value::Type::String:
        return *a.toString() == *b.toString();
    case Value::Type::Bytes:
        return *a.toBytes() == *b.toBytes();
    case Value::Type::Array:
        // Two values that share one storage are equal without a walk. Otherwise the elements are
        // compared with this operator recursively.
        return a.array() == b.array() || *a.array() == *b.array();
    case Value::Type::Map:
        return a.map() == b.map() || *a.map() == *b.map();
    }
    return false;
}

std::strong_ordering operator<=>(const Value &a, const Value &b) {
    if (auto c = a.typeOrder() <=> b.typeOrder(); c != 0) {
        return c;
    }
    switch (a.type()) {
    case Value::Type::Null:
        return std::strong_ordering::equal;
    case Value::Type::Boolean:
        return *a.toBool() <=> *b.toBool();
    case Value::Type::Integer:
    case Value::Type::Double: {
        auto c = compareNumbers(a, b);
        // compareNumbers returns equal only when the types also match, so both operands are
        // doubles here. Comparing b's sign bit with a's puts -0.0 before 0.0.
        if (c == 0 && a.type() == Value::Type::Double) {
            // Same double value: tell -0.0 from 0.0 so that the order agrees with ==.
            return std::signbit(*b.toDouble()) <=> std::signbit(*a.toDouble());
        }
        return c;
    }
    case Value::Type::Timestamp:
        return *a.toTimestamp() <=> *b.toTimestamp();
    case Value::Type::String:
        return compareStrings(*a.toString(), *b.toString());
    case Value::Type::Bytes: {
        // memcmp compares the common prefix as unsigned bytes. When that prefix matches, the
        // shorter array sorts first.
        const int c = std::memcmp(a.toBytes()->constData(), b.toBytes()->constData(),
                                  size_t(std::min(a.toBytes()->size(), b.toBytes()->size())));
        if (c != 0) {
            return c <=> 0;
        }
        return a.toBytes()->size() <=> b.toBytes()->size();
    }
    case Value::Type::Array: {
        const Value::Array &x = *a.array(), &y = *b.array();
        // Lexicographic order: the first differing element decides, and otherwise the shorter
        // array sorts first.
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            if (auto c = x[i] <=> y[i]; c != 0) {
                return c;
            }
        }
        return x.size() <=> y.size();
    }
    case Value::Type::Map: {
        const Value::Map &x = *a.map(), &y = *b.map();
        auto i = x.begin();
        auto j = y.begin();
        // Walks both maps in their own key order and compares the key, then the value, at each
        // position. The first difference decides; otherwise the map with fewer entries sorts
        // first.
        for (; i != x.end() && j != y.end(); ++i, ++j) {
            if (auto c = compareStrings(i->first, j->first); c != 0) {
                return c;
            }
            if (auto c = i->second <=> j->second; c != 0) {
                return c;
            }
        }
        return x.size() <=> y.size();
    }
    }
    return std::strong_ordering::equal;
}

QString Value::debugText() const {
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Boolean:
        return *toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer:
        return QString::number(*toInteger());
    case Type::Double: {
        // Seventeen significant digits give back the same double when read. 'g' drops a trailing
        // .0, so 2.0 would print as 2 and look like an integer. The check appends .0 unless the
        // text already has a point or an exponent, or is nan or inf.
        QString text = QString::number(*toDouble(), 'g', 17);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
            !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i'))) {
            text += QStringLiteral(".0");
        }
        return text;
    }
    case Type::Timestamp:
        return QLatin1Char('@') + toTimestamp()->toIsoString();
    case Type::String:
        // Inner quotes are not escaped, so this text is meant for reading only.
        return QLatin1Char('"') + *toString() + QLatin1Char('"');
    case Type::Bytes:
        // Only the length is shown, never the content.
        return QStringLiteral("<%1 bytes>").arg(toBytes()->size());
    case Type::Array: {
        QStringList parts;
        for (const Value &v : *array()) {
            parts << v.debugText();
        }
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map: {
        QStringList parts;
        for (const auto &[k, v] : *map()) {
            parts << k + QStringLiteral(": ") + v.debugText();
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

QString typeName(Value::Type type) {
    switch (type) {
    case Value::Type::Null:
        return QStringLiteral("null");
    case Value::Type::Boolean:
        return QStringLiteral("boolean");
    case Value::Type::Integer:
        return QStringLiteral("integer");
    case Value::Type::Double:
        return QStringLiteral("double");
    case Value::Type::Timestamp:
        return QStringLiteral("timestamp");
    case Value::Type::String:
        return QStringLiteral("string");
    case Value::Type::Bytes:
        return QStringLiteral("bytes");
    case Value::Type::Array:
        return QStringLiteral("array");
    case Value::Type::Map:
        return QStringLiteral("map");
    }
    return {};
}

// Returns at most `limit`: each level passes limit - 1, and a call at 0 answers 0. With the
// default of 65, a value nested deeper than MaxFieldNesting reports 65 and is not walked further.
// Examples: 1 gives 0, [] gives 1, [[1], 2] gives 2.
int nestingDepth(const Value &value, int limit) {
    if (limit <= 0) {
        return 0;
    }
    int deepest = 0;
    if (const Value::Array *array = value.array()) {
        for (const Value &element : *array) {
            deepest = std::max(deepest, nestingDepth(element, limit - 1));
        }
    } else if (const Value::Map *map = value.map()) {
        for (const auto &entry : *map) {
            deepest = std::max(deepest, nestingDepth(entry.second, limit - 1));
        }
    } else {
        return 0;
    }
    return deepest + 1;
}

} // namespace vendara
