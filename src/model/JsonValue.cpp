/*
 * Writes Value trees as JSON text and reads JSON text back into them. writeValue recurses through
 * the tree. In the Exact form, a non-finite double, a timestamp or bytes becomes a one-member
 * object keyed $double, $timestamp or $bytes, which the parser's unwrap turns back into the same
 * value; any other form writes null, a plain string or base64 text. Parser is a recursive-descent
 * reader over a byte array that must outlive it, with a depth limit and caches that share repeated
 * keys and short strings. It also has a mode that reads a top-level array of objects and hands
 * them to the caller in parts.
 */
#include "model/JsonValue.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string_view>
#include <unordered_map>

namespace vendara::JsonValue {

namespace {

void writeString(QByteArray &out, const QString &text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        case '\b':
            escaped += QLatin1String("\\b");
            break;
        case '\f':
            escaped += QLatin1String("\\f");
            break;
        default:
            if (c.unicode() < 0x20) {
                escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            } else {
                escaped += c;
            }
        }
    }
    escaped += QLatin1Char('"');
    out += escaped.toUtf8();
}

void writeValue(QByteArray &out, const Value &value, Form form) {
    switch (value.type()) {
    case Value::Type::Null:
        out += "null";
        break;
    case Value::Type::Boolean:
        out += *value.toBool() ? "true" : "false";
        break;
    case Value::Type::Integer:
        out += QByteArray::number(*value.toInteger());
        break;
    case Value::Type::Double: {
        const double d = *value.toDouble();
        // JSON has no NaN or infinity: the Exact form keeps them in a $double wrapper, while the
        // other form loses them as null.
        if (!std::isfinite(d)) {
            const char *word = std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
            out += form == Form::Exact ? QByteArray("{\"$double\":\"") + word + "\"}"
                                       : QByteArray("null");
            break;
        }
        // The max_digits10 text is the fallback when no shorter text reads back exactly.
        QByteArray text = QByteArray::number(d, 'g', std::numeric_limits<double>::max_digits10);
        // Shortest text that reads back to the same double.
        for (int digits = 1; digits <= 17; ++digits) {
            QByteArray candidate = QByteArray::number(d, 'g', digits);
            const double back = candidate.toDouble();
            // Bits are compared, not values, so the text must give back the very same double; for
            // 0.1, the one-digit text "0.1" already does.
            if (std::memcmp(&back, &d, sizeof d) == 0) {
                text = candidate;
                break;
            }
        }
        // Negative zero never matches above, since its text reads back as +0, so it is set here by
        // hand.
        if (d == 0 && std::signbit(d)) {
            text = "-0"; // Qt drops the sign of negative zero
        }
        // A double must keep a point or an exponent, because the parser reads digits alone as an
        // integer: 3.0 first comes out as "3" and is written "3.0", and negative zero becomes
        // "-0.0".
        if (!text.contains('.') && !text.contains('e')) {
            text += ".0";
        }
        out += text;
        break;
    }
    case Value::Type::Timestamp:
        if (form == Form::Exact) {
            out += "{\"$timestamp\":";
            writeString(out, value.toTimestamp()->toIsoString());
            out += '}';
        } else {
            writeString(out, value.toTimestamp()->toIsoString());
        }
        break;
    case Value::Type::String:
        writeString(out, *value.toString());
        break;
    case Value::Type::Bytes:
        if (form == Form::Exact) {
            // Base64 text, wrapped in the Exact form so that the parser can tell it from a string.
            out += "{\"$bytes\":\"" + value.toBytes()->toBase64() + "\"}";
        } else {
            out += '"' + value.toBytes()->toBase64() + '"';
        }
        break;
    case Value::Type::Array: {
        out += '[';
        bool first = true;
        for (const Value &element : *value.array()) {
            if (!first) {
                out += ',';
            }
            first = false;
            writeValue(out, element, form);
        }
        out += ']';
        break;
    }
    case Value::Type::Map: {
        out += '{';
        bool first = true;
        for (const auto &[key, element] : *value.map()) {
            if (!first) {
                out += ',';
            }
            first = false;
            writeString(out, key);
            out += ':';
            writeValue(out, element, form);
        }
        out += '}';
        break;
    }
    }
}

// One parser reads one text; its caches and its first error live as long as it does, and each
// public call makes a new Parser.
class Parser {
public:
    explicit Parser(const QByteArray &text)
        : m_text(text) {}

    // The whole text must be one value with only whitespace after it. On failure, `error` gets the
    // first recorded message and its byte offset.
    std::optional<Value> parseDocument(QString *error) {
        auto value = parseValue(0);
        skipSpace();
        if (value && m_pos != m_text.size()) {
            fail("unexpected text after the value");
            value.reset();
        }
        if (!value && error) {
            *error = QStringLiteral("%1 at offset %2").arg(m_error).arg(m_errorPos);
        }
        return value;
    }

    void handOverParts(qsizetype partSize, const ObjectPart &part) {
        m_partSize = partSize;
        m_part = &part;
    }

    // A text starting with '[' is read element by element into `list`. Any other value is only
    // checked, and gives a list whose isArray is false and which holds no objects.
    std::optional<ObjectList> parseObjectList(QString *error) {
        ObjectList list;
        skipSpace();
        bool ok = false;
        if (m_pos < m_text.size() && m_text[m_pos] == '[') {
            list.isArray = true;
            ok = parseElements(list);
        } else {
            ok = parseValue(0).has_value();
        }
        skipSpace();
        if (ok && m_pos != m_text.size()) {
            fail("unexpected text after the value");
            ok = false;
        }
        if (!ok) {
            if (error) {
                *error = QStringLiteral("%1 at offset %2").arg(m_error).arg(m_errorPos);
            }
            return std::nullopt;
        }
        return list;
    }

private:
    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QString m_error;
    qsizetype m_errorPos = 0;
    QString m_numberError;
    // Strings already read, by their bytes in the text (which outlives the parser). Objects
    // of a file mostly have the same keys in the same order, and often the same text values:
    // each depth and position remembers the last it read.
    struct Remembered {
        std::string_view raw;
        QString text;
    };
    struct Slot {
        Remembered key, value;
    };
    static constexpr size_t TextsKept = 4096;
    static constexpr size_t ShortText = 24;
    static constexpr size_t SlotsKept = 256;
    std::unordered_map<std::string_view, QString> m_keys, m_shortTexts;
    std::vector<std::vector<Slot>> m_slots; // by depth, then position in the object

    // Keeps only the first message and position; later calls, such as one made while unwinding,
    // leave them as they are.
    std::nullopt_t fail(const char *message) {
        if (m_error.isEmpty()) {
            m_error = QString::fromUtf8(message);
            m_errorPos = m_pos;
        }
        return std::nullopt;
    }

    // After an array's element: true when another follows (its comma read), false at the
    // closing bracket (read); nullopt, failed, when neither comes.
    std::optional<bool> anotherElement() {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ',') {
            ++m_pos;
            return true;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return false;
        }
        return fail("expected , or ]");
    }

    // Skips only the four JSON whitespace characters.
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\n' ||
                                         m_text[m_pos] == '\r' || m_text[m_pos] == '\t')) {
            ++m_pos;
        }
    }

    // Near the end, m_text.mid returns fewer than `n` bytes, so a cut-off word does not match.
    bool consume(const char *word) {
        const qsizetype n = qsizetype(std::strlen(word));
        if (m_text.mid(m_pos, n) == word) {
            m_pos += n;
            return true;
        }
        return false;
    }

    // Room for a field's MaxFieldNesting levels inside an import file's array, its document and
    // a {"$timestamp": ...} wrapper; the store refuses deeper fields.
    static constexpr int MaxDepth = MaxFieldNesting + 3;

    // Dispatches on the first byte after whitespace. `depth` counts the containers around this
    // value and is checked before anything is read.
    std::optional<Value> parseValue(int depth) {
        if (depth > MaxDepth) {
            return fail("nesting too deep");
        }
        skipSpace();
        if (m_pos >= m_text.size()) {
            return fail("unexpected end of text");
        }
        const char c = m_text[m_pos];
        if (c == '{') {
            return parseObject(depth);
        }
        if (c == '[') {
            return parseArray(depth);
        }
        if (c == '"') {
            auto text = parseString();
            if (!text) {
                return std::nullopt;
            }
            return Value(*text);
        }
        if (consume("true")) {
            return Value(true);
        }
        if (consume("false")) {
            return Value(false);
        }
        if (consume("null")) {
            return Value();
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return parseNumber();
        }
        return fail("unexpected character");
    }

    // Follows the JSON number grammar: an optional minus, digits, an optional fraction and an
    // optional exponent. Text without a fraction or exponent becomes a 64-bit integer; anything
    // else becomes a double through doubleFromLiteral.
    std::optional<Value> parseNumber() {
        const qsizetype start = m_pos;
        bool isDouble = false;
        if (m_text[m_pos] == '-') {
            ++m_pos;
        }
        auto digits = [&] {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
                ++m_pos;
            }
            return m_pos > from;
        };
        if (!digits()) {
            return fail("bad number");
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            isDouble = true;
            ++m_pos;
            if (!digits()) {
                return fail("bad number");
            }
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            isDouble = true;
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
                ++m_pos;
            }
            if (!digits()) {
                return fail("bad number");
            }
        }
        const QByteArray literal = m_text.mid(start, m_pos - start);
        bool ok = false;
        if (!isDouble) {
            const qint64 i = literal.toLongLong(&ok);
            // An integer outside qint64 is refused rather than turned into a double, and the
            // position goes back so that the error points at the number's start.
            if (!ok) {
                m_pos = start;
                return fail("integer out of range");
            }
            return Value(i);
        }
        QString why;
        const auto d = doubleFromLiteral(literal, &why);
        if (!d) {
            m_pos = start;
            // The reason from doubleFromLiteral gets a prefix, giving for example "number too
            // large for a double".
            m_numberError = QStringLiteral("number ") + why;
            return fail(qPrintable(m_numberError));
        }
        return Value(*d);
    }

    // Most strings have no escapes: they are decoded straight from the text. Field names, and
    // short values such as states, repeat in every document of a file: one QString is shared.
    std::optional<QString> parseString(Remembered *last = nullptr, bool isKey = false) {
        const qsizetype open = m_pos;
        const char *const data = m_text.constData();
        qsizetype end = open + 1;
        uchar seen = 0;
        // Scans to the first quote, backslash or control byte. `seen` ORs every byte in, so it
        // stays below 0x80 only when all of them are ASCII.
        while (end < m_text.size()) {
            const uchar c = uchar(data[end]);
            if (c == '"' || c == '\\' || c < 0x20) {
                break;
            }
            seen |= c;
            ++end;
        }
        if (end >= m_text.size()) {
            m_pos = m_text.size();
            return fail("unterminated string");
        }
        // A string with escapes is read again from its opening quote by the slower path, and is
        // never cached.
        if (data[end] == '\\') {
            return parseEscapedString();
        }
        if (data[end] != '"') {
            m_pos = end + 1;
            return fail("control character in string");
        }
        const std::string_view raw(data + open + 1, size_t(end - open - 1));
        // A slot never filled has a null view, so it never matches, even for an empty text. A
        // match returns the slot's QString, shared rather than decoded again.
        if (last && last->raw.data() && last->raw == raw) {
            m_pos = end + 1;
            return last->text;
        }
        // Texts not found there are looked up by their bytes: names always, values when short.
        auto &known = isKey ? m_keys : m_shortTexts;
        // Keys are always cached, values only when at most 24 bytes, and only when a slot was
        // given. Array elements and top-level strings are therefore decoded every time.
        const bool share = last && (isKey || raw.size() <= ShortText);
        if (share) {
            if (auto it = known.find(raw); it != known.end()) {
                m_pos = end + 1;
                *last = {raw, it->second};
                return it->second;
            }
        }
        QString result;
        // All-ASCII bytes read the same as Latin-1 and as UTF-8, so the simpler Latin-1 conversion
        // is used.
        if (seen < 0x80) {
            result = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
        } else {
            // Broken UTF-8 would become U+FFFD: two different names would read as one.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            result = decoder(QByteArrayView(raw.data(), qsizetype(raw.size())));
            if (decoder.hasError()) {
                // The error offset points at the closing quote.
                m_pos = end;
                return fail("text that is not valid UTF-8 in string");
            }
        }
        m_pos = end + 1;
        if (last) {
            *last = {raw, result};
        }
        // Once a table holds 4096 entries it stops growing; texts already in it keep being shared.
        if (share && known.size() < TextsKept) {
            known.emplace(raw, result);
        }
        return result;
    }

    // The slot of the member at `position` of an object at `depth`; nullptr past the kept ones.
    Slot *slot(int depth, size_t position) {
        // Members from the 257th on get no slot, so their values are not remembered; their keys
        // still go through the key table by way of a scratch slot.
        if (position >= SlotsKept) {
            return nullptr;
        }
        if (m_slots.size() <= size_t(depth)) {
            m_slots.resize(size_t(depth) + 1);
        }
        std::vector<Slot> &slots = m_slots[size_t(depth)];
        if (slots.size() <= position) {
            slots.resize(position + 1);
        }
        return &slots[position];
    }

    // Collects the decoded bytes as UTF-8 and turns them into text only at the closing quote, so
    // raw multi-byte characters and escaped ones end up in the same buffer.
    std::optional<QString> parseEscapedString() {
        ++m_pos; // opening quote
        QByteArray utf8;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                // Broken UTF-8 would become U+FFFD: two different names would read as one.
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                QString result = decoder(utf8);
                if (decoder.hasError()) {
                    --m_pos;
                    return fail("text that is not valid UTF-8 in string");
                }
                return result;
            }
            if (uchar(c) < 0x20) {
                return fail("control character in string");
            }
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (m_pos >= m_text.size()) {
                // A backslash as the last byte leaves the loop and fails as an unterminated
                // string.
                break;
            }
            const char e = m_text[m_pos++];
            switch (e) {
            case '"':
                utf8 += '"';
                break;
            case '\\':
                utf8 += '\\';
                break;
            case '/':
                utf8 += '/';
                break;
            case 'b':
                utf8 += '\b';
                break;
            case 'f':
                utf8 += '\f';
                break;
            case 'n':
                utf8 += '\n';
                break;
            case 'r':
                utf8 += '\r';
                break;
            case 't':
                utf8 += '\t';
                break;
            case 'u': {
                auto unit = hexUnit();
                if (!unit) {
                    return fail("bad escape");
                }
                char32_t codePoint = *unit;
                if (QChar::isLowSurrogate(*unit)) {
                    return fail("lone surrogate escape in string");
                }
                if (QChar::isHighSurrogate(*unit)) {
                    // Only a pair names a character; half of one would be stored as "?".
                    if (!consume("\\u")) {
                        return fail("lone surrogate escape in string");
                    }
                    auto low = hexUnit();
                    if (!low || !QChar::isLowSurrogate(*low)) {
                        return fail("lone surrogate escape in string");
                    }
                    codePoint = QChar::surrogateToUcs4(*unit, *low);
                }
                utf8 += QString::fromUcs4(&codePoint, 1).toUtf8();
                break;
            }
            default:
                return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    // The four hex digits of a \u escape.
    std::optional<char16_t> hexUnit() {
        // Needs all four digits; on any bad digit the position stays where it was.
        if (m_pos + 4 > m_text.size()) {
            return std::nullopt;
        }
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos + i];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            unit = char16_t(unit * 16 + digit);
        }
        m_pos += 4;
        return unit;
    }

    // Called at '['. Elements are read one depth deeper, and an empty array needs only whitespace
    // before ']'.
    std::optional<Value> parseArray(int depth) {
        ++m_pos;
        Value::Array elements;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return Value(std::move(elements));
        }
        while (true) {
            auto element = parseValue(depth + 1);
            if (!element) {
                return std::nullopt;
            }
            elements.push_back(std::move(*element));
            const auto another = anotherElement();
            if (!another) {
                return std::nullopt;
            }
            if (!*another) {
                return Value(std::move(elements));
            }
        }
    }

    // Objects handed over as they are read (parseObjectList with a part).
    qsizetype m_partSize = 0;
    const ObjectPart *m_part = nullptr;
    qsizetype m_handedOver = 0;

    // Without a part function, everything stays in `list`. Otherwise the objects are counted,
    // passed to the part and cleared, so `list` keeps only those not yet handed over. A part
    // returning false stops the read with the error "stopped".
    bool handOver(ObjectList &list) {
        if (!m_part || list.objects.empty()) {
            return true;
        }
        m_handedOver += qsizetype(list.objects.size());
        if (!(*m_part)(list.objects)) {
            fail("stopped");
            return false;
        }
        list.objects.clear();
        return true;
    }

    // The top-level array of parseObjectList, as parseArray reads it.
    bool parseElements(ObjectList &list) {
        ++m_pos;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return true;
        }
        while (true) {
            skipSpace();
            // Objects are collected only until the first element that is not one; from then on,
            // every element is only checked by parseValue.
            if (list.firstNonObject < 0 && m_pos < m_text.size() && m_text[m_pos] == '{') {
                const qsizetype start = m_pos;
                auto entries = parseEntries(1);
                if (!entries) {
                    return false;
                }
                // A one-member $timestamp, $bytes or $double object is a value, not a document: it
                // is unwrapped to check it, and it counts as the first non-object.
                if (!isWrapper(*entries)) {
                    list.objects.push_back(std::move(*entries));
                    // With partSize 2 and the elements {a}, {b}, {c}, 5: {a} and {b} are handed
                    // over together, {c} waits in `list`, and 5 sets firstNonObject to 2 + 1 = 3,
                    // its index in the array.
                    if (m_part && qsizetype(list.objects.size()) >= m_partSize && !handOver(list)) {
                        return false;
                    }
                } else if (!unwrap(std::move(*entries), start)) {
                    return false;
                } else {
                    list.firstNonObject = m_handedOver + qsizetype(list.objects.size());
                }
            } else {
                if (!parseValue(1)) {
                    return false;
                }
                if (list.firstNonObject < 0) {
                    list.firstNonObject = m_handedOver + qsizetype(list.objects.size());
                }
            }
            const auto another = anotherElement();
            if (!another) {
                return false;
            }
            if (!*another) {
                // The objects before a non-object are all handed over; the caller decides.
                return handOver(list);
            }
        }
    }

    std::optional<Value> parseObject(int depth) {
        const qsizetype start = m_pos;
        auto entries = parseEntries(depth);
        if (!entries) {
            return std::nullopt;
        }
        return unwrap(std::move(*entries), start);
    }

    // The members of an object, before any wrapper is read.
    std::optional<Value::Map> parseEntries(int depth) {
        ++m_pos;
        Value::Map entries;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return entries;
        }
        // `position` counts members, so each depth and position has its own remembered key and
        // value.
        for (size_t position = 0;; ++position) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                return fail("expected a key");
            }
            Slot *remembered = slot(depth, position);
            Remembered scratch;
            auto key = parseString(remembered ? &remembered->key : &scratch, true);
            if (!key) {
                return std::nullopt;
            }
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':') {
                return fail("expected :");
            }
            ++m_pos;
            std::optional<Value> element;
            skipSpace();
            // A string value takes the remembered path; depth + 1 is checked here as parseValue
            // would check it.
            if (remembered && depth + 1 <= MaxDepth && m_pos < m_text.size() &&
                m_text[m_pos] == '"') {
                if (auto text = parseString(&remembered->value)) {
                    element = Value(std::move(*text));
                }
            } else {
                element = parseValue(depth + 1);
            }
            if (!element) {
                return std::nullopt;
            }
            // Files we write have their keys in order: each goes at the end, without a search.
            if (entries.empty() || entries.rbegin()->first < *key) {
                entries.emplace_hint(entries.end(), std::move(*key), std::move(*element));
            } else {
                // A key that does not sort after the last one is inserted by search. A repeated
                // key keeps its later value, so {"a":1,"a":2} reads as a = 2.
                entries.insert_or_assign(std::move(*key), std::move(*element));
            }
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return entries;
            }
            return fail("expected , or }");
        }
    }

    // Only a single member named $timestamp, $bytes or $double counts.
    static bool isWrapper(const Value::Map &entries) {
        if (entries.size() != 1) {
            return false;
        }
        const QString &key = entries.begin()->first;
        return key == QLatin1String("$timestamp") || key == QLatin1String("$bytes") ||
               key == QLatin1String("$double");
    }

    // The wrappers for what JSON cannot say.
    std::optional<Value> unwrap(Value::Map entries, qsizetype start) {
        // A larger object stays a map, as does a one-member object whose name is none of the
        // three.
        if (entries.size() != 1) {
            return Value(std::move(entries));
        }
        const auto &[key, inner] = *entries.begin();
        const auto text = inner.toString();
        if (key == QLatin1String("$timestamp")) {
            auto t = text ? Timestamp::fromIsoString(*text) : std::nullopt;
            if (!t) {
                // On a bad wrapper, the position goes back to the object's '{' for the error.
                m_pos = start;
                return fail("bad $timestamp");
            }
            return Value(*t);
        }
        if (key == QLatin1String("$bytes")) {
            // Decoding aborts on any character outside base64, so malformed text is refused rather
            // than partly decoded.
            auto decoded = text ? QByteArray::fromBase64Encoding(
                                      text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
                                : QByteArray::FromBase64Result{};
            if (!text || !decoded) {
                m_pos = start;
                return fail("bad $bytes");
            }
            return Value::bytes(*decoded);
        }
        if (key == QLatin1String("$double")) {
            // Besides the three words, a plain JSON number is accepted as the double's value.
            if (text == QLatin1String("NaN")) {
                return Value(std::numeric_limits<double>::quiet_NaN());
            }
            if (text == QLatin1String("Infinity")) {
                return Value(std::numeric_limits<double>::infinity());
            }
            if (text == QLatin1String("-Infinity")) {
                return Value(-std::numeric_limits<double>::infinity());
            }
            if (auto d = inner.toNumber()) {
                return Value(*d);
            }
            m_pos = start;
            return fail("bad $double");
        }
        return Value(std::move(entries));
    }
};

} // namespace

QByteArray write(const Value &value, Form form) {
    QByteArray out;
    writeValue(out, value, form);
    return out;
}

std::optional<Value> parse(const QByteArray &text, QString *error) {
    return Parser(text).parseDocument(error);
}

std::optional<ObjectList> parseObjectList(const QByteArray &text, QString *error) {
    return Parser(text).parseObjectList(error);
}

std::optional<ObjectList> parseObjectList(const QByteArray &text, QString *error,
                                          qsizetype partSize, const ObjectPart &part) {
    Parser parser(text);
    // A part size below 1 is raised to 1, so objects are then handed over one at a time.
    parser.handOverParts(std::max<qsizetype>(partSize, 1), part);
    return parser.parseObjectList(error);
}

std::optional<double> doubleFromLiteral(const QByteArray &literal, QString *why) {
    // strtod in the C locale tells overflow (an infinity) from underflow (0), which Qt's
    // conversion reports alike; a subnormal result is kept.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray text = literal; // NUL-terminated
    char *end = nullptr;
    const double d = strtod_l(text.constData(), &end, cLocale);
    // The whole text must be consumed; leftover bytes or an empty text mean it is not a number.
    const bool ok = !text.isEmpty() && end == text.constData() + text.size();
    if (ok && !std::isfinite(d)) {
        if (why) {
            *why = QStringLiteral("too large for a double");
        }
        return std::nullopt;
    }
    // A zero result is an underflow when the mantissa has any nonzero digit: "1e-400" is refused,
    // while "0.00e5" reads as 0.
    if (ok && d == 0) {
        qsizetype end = literal.indexOf('e');
        if (end < 0) {
            end = literal.indexOf('E');
        }
        const QByteArray mantissa = end < 0 ? literal : literal.left(end);
        for (const char c : mantissa) {
            if (c >= '1' && c <= '9') {
                if (why) {
                    *why = QStringLiteral("too small for a double (it would become 0)");
                }
                return std::nullopt;
            }
        }
    } else if (!ok) {
        if (why) {
            *why = QStringLiteral("not a number");
        }
        return std::nullopt;
    }
    return d;
}

} // namespace vendara::JsonValue
