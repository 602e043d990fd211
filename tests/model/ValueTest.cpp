/*
 * Tests the value model and its two encodings. The binary codec is checked byte for byte against
 * QCborStreamWriter, and for round trips, size prediction, partial field decoding and refusal of
 * bad or cut input. The JSON form must keep integer and double kinds, timestamps and exact text.
 * sampleMap and everyKind supply shared values covering each Value::Type, and streamWrite turns
 * any value into the reference bytes the codec is compared with. Further tests fix the total order
 * of values, the order of field names against QString, and timestamps as ISO text.
 */
#include "model/Value.h"
#include "model/JsonValue.h"
#include "model/ValueCodec.h"
#include "support/ValuePrinter.h"

#include <QCborStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vendara;

namespace {

// Builds one map that nests most kinds at once: raw bytes containing a zero byte, an empty array
// and an empty map inside a list, and non-ASCII keys and text.
Value sampleMap() {
    return Value(Value::Map{
        {"int", qint64(41)},
        {"double", 41.0},
        {"when", Timestamp{1765618200123456}},
        {"bytes", Value::bytes(QByteArray("\x00\xff\x10", 3))},
        {"list", Value::Array{1, "two", nullptr, Value::Array{}, Value::Map{}}},
        {"nested", Value::Map{{"k", true}, {"ü", QStringLiteral("ß😀")}}},
    });
}

// Returns the edge values the round-trip tests walk: both booleans, zero and extreme integers,
// negative zero, infinities, NaN, timestamps on either side of zero, empty and escaped text, empty
// bytes and arrays, and the sample map. DecodeFields names its fields by index into this list (f04
// is qint64(41)), so inserting an entry shifts those names.
std::vector<Value> everyKind() {
    return {
        Value(),
        Value(false),
        Value(true),
        Value(qint64(0)),
        Value(qint64(41)),
        Value(41.0),
        Value(-0.0),
        Value(0.5),
        Value(std::numeric_limits<qint64>::max()),
        Value(std::numeric_limits<qint64>::min()),
        Value(9007199254740993LL), // 2^53 + 1: not a double
        Value(std::numeric_limits<double>::infinity()),
        Value(-std::numeric_limits<double>::infinity()),
        Value(std::numeric_limits<double>::quiet_NaN()),
        Value(1e300),
        Value(Timestamp{0}),
        Value(Timestamp{1765618200123457}),
        Value(Timestamp{-1}),
        Value(""),
        Value("text with \"quotes\" and \n line breaks"),
        Value::bytes(QByteArray()),
        Value::bytes(QByteArray("\x00\x01", 2)),
        Value(Value::Array{}),
        sampleMap(),
    };
}

// How documents were encoded before the codec wrote its bytes itself: Qt's stream writer.
void streamWrite(QCborStreamWriter &out, const Value &value) {
    // Each type goes through the matching writer call. A timestamp becomes a tag followed by its
    // microsecond count. Arrays and maps are started with their element count, so the writer emits
    // definite-length containers, which the codec's bytes must match.
    switch (value.type()) {
    case Value::Type::Null:
        out.append(nullptr);
        break;
    case Value::Type::Boolean:
        out.append(*value.toBool());
        break;
    case Value::Type::Integer:
        out.append(*value.toInteger());
        break;
    case Value::Type::Double:
        out.append(*value.toDouble());
        break;
    case Value::Type::Timestamp:
        out.append(QCborTag(0x5654));
        out.append(value.toTimestamp()->micros);
        break;
    case Value::Type::String:
        out.append(*value.toString());
        break;
    case Value::Type::Bytes:
        out.append(*value.toBytes());
        break;
    case Value::Type::Array:
        out.startArray(quint64(value.array()->size()));
        for (const Value &element : *value.array()) {
            streamWrite(out, element);
        }
        out.endArray();
        break;
    case Value::Type::Map:
        out.startMap(quint64(value.map()->size()));
        // Keys are written in the map's own iteration order, which the field-name test below shows
        // follows QString's order, so the reference bytes depend on that order too.
        for (const auto &[key, element] : *value.map()) {
            out.append(key);
            streamWrite(out, element);
        }
        out.endMap();
        break;
    }
}

} // namespace

// Each value is encoded once through streamWrite and once by the codec, and the two are compared
// as hex text so a mismatch shows where they differ. encodedSize must predict the same length, and
// encodeMap must give identical bytes for map values.
TEST(ValueCodec, WritesTheSameBytesAsQtsStreamWriter) {
    std::vector<Value> values = everyKind();
    // Every head width, on both signs, and texts beyond ASCII, long and with surrogate pairs.
    for (const qint64 n :
         {23LL, 24LL, 255LL, 256LL, 65535LL, 65536LL, 4294967295LL, 4294967296LL}) {
        // Each n lies on one side of a CBOR head-size boundary. n and -n test positive and
        // negative heads; since CBOR stores a negative x as -1-x, -n-1 stores n itself, hitting
        // the boundary exactly.
        values.emplace_back(n);
        values.emplace_back(-n);
        values.emplace_back(-n - 1);
    }
    // Length 300 needs a two-byte text length. Then 70000 copies of a two-byte UTF-8 character
    // give 140000 bytes, beyond what a two-byte length can hold.
    values.emplace_back(QString(300, QLatin1Char('x')));
    values.emplace_back(QString(70000, QChar(0xe9)));
    values.emplace_back(QStringLiteral("Ärztin 😀 \u00ff"));
    values.emplace_back(Value::bytes(QByteArray(70000, '\x7f')));
    // Twenty-five elements push the array count past 23, the largest count that fits in the
    // initial byte.
    values.emplace_back(Value::Array(25, Value(1.5)));
    // Thirty two-byte UTF-8 characters give a 60-byte key, so the key's length needs a byte of its
    // own.
    values.emplace_back(Value::Map{{QString(30, QChar(0x3b1)), Value::Map{{"ö", Value()}}}});
    for (const Value &value : values) {
        QByteArray expected;
        QCborStreamWriter out(&expected);
        streamWrite(out, value);
        EXPECT_EQ(ValueCodec::encode(value).toHex().toStdString(), expected.toHex().toStdString())
            << value.debugText().toStdString();
        EXPECT_EQ(ValueCodec::encodedSize(value), expected.size())
            << value.debugText().toStdString();
        // map() is null for every kind but a map, so encodeMap is compared only for map values.
        if (value.map()) {
            EXPECT_EQ(ValueCodec::encodeMap(*value.map()), expected);
        }
    }
}

// The equality check passes for NaN and negative zero only if Value's == treats them by identity
// rather than IEEE comparison. The separate type check makes a change of kind visible on its own.
TEST(ValueCodec, EveryKindRoundTripsExactly) {
    for (const Value &value : everyKind()) {
        auto decoded = ValueCodec::decode(ValueCodec::encode(value));
        ASSERT_TRUE(decoded) << value.debugText().toStdString();
        EXPECT_EQ(*decoded, value) << value.debugText().toStdString();
        EXPECT_EQ(decoded->type(), value.type()) << value.debugText().toStdString();
    }
}

// Each byte string here is one the encoder never produces, and decode must return nothing for it
// rather than a partial value.
TEST(ValueCodec, RefusesWhatItDidNotWrite) {
    for (const QByteArray &bytes : {QByteArray(), QByteArray("\xff"), QByteArray("\x9f\x01"),
                                    QByteArray("\xd9\x56\x54\x61\x61"), QByteArray("\x01\x02")}) {
        EXPECT_FALSE(ValueCodec::decode(bytes)) << bytes.toHex().toStdString();
    }
}

TEST(ValueCodec, DecodeFieldsBuildsTheChosenFieldsAndStepsOverEveryOtherKind) {
    Value::Map document;
    const std::vector<Value> kinds = everyKind();
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Two-digit zero-padded names keep the fields in index order within the map.
        document.emplace(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), kinds[i]);
    }
    document.emplace("wanted", Value::Array{Value::Map{{"id", 13}}});
    const QByteArray bytes = ValueCodec::encodeMap(document);
    // A requested name missing from the document is simply left out of the result, not reported as
    // an error.
    const auto chosen = ValueCodec::decodeFields(bytes, {"wanted", "f04", "absent"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (Value::Map{{"f04", qint64(41)}, {"wanted", document.at("wanted")}}));
    // An empty list of names still parses the document and yields an empty map, not a failure.
    EXPECT_EQ(ValueCodec::decodeFields(bytes, {}), Value::Map{});
    // A cut document is refused wherever the cut falls, also inside a field stepped over.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        // Every proper prefix must fail, so fields that are only stepped over still have their
        // lengths checked against the input.
        EXPECT_FALSE(ValueCodec::decodeFields(bytes.left(length), {"wanted"})) << length;
    }
    // What the codec never writes is refused in a field stepped over too.
    for (const QByteArray &bad :
         {QByteArray("\xff"), QByteArray("\x9f\x01"), QByteArray("\xd9\x56\x54\x61\x61")}) {
        // Builds a two-field map whose first value is the bad bytes and whose second field is the
        // wanted one. The check after the loop shows the same shape decoding with a valid first
        // value.
        const QByteArray twoFields = QByteArray("\xa2\x61\x61") + bad + QByteArray("\x61\x77\x01");
        EXPECT_FALSE(ValueCodec::decodeFields(twoFields, {"w"})) << twoFields.toHex().toStdString();
    }
    EXPECT_EQ(ValueCodec::decodeFields(QByteArray("\xa2\x61\x61\x02\x61\x77\x01"), {"w"}),
              (Value::Map{{"w", qint64(1)}}));
}

// The full encoding decodes back to equal fields, while every proper prefix, a trailing extra byte
// and an encoded non-map value are refused.
TEST(ValueCodec, DecodeMapTakesOnlyAWholeMap) {
    const Value::Map fields = *sampleMap().map();
    const QByteArray bytes = ValueCodec::encodeMap(fields);
    EXPECT_EQ(ValueCodec::decodeMap(bytes), fields);
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(ValueCodec::decodeMap(bytes.left(length))) << length;
    }
    EXPECT_FALSE(ValueCodec::decodeMap(bytes + QByteArray(1, '\x01'))); // trailing bytes
    EXPECT_FALSE(ValueCodec::decodeMap(ValueCodec::encode(Value(Value::Array{1}))));
    EXPECT_FALSE(ValueCodec::decodeMap(ValueCodec::encode(Value("text"))));
}

// Field names are shared between decoded documents; each text and name must still read back
// exactly, also when many different ones compete for the same shared places.
TEST(ValueCodec, TextsAndNamesDecodeExactlyWhenRepeatedAndWhenTheyCollide) {
    Value::Array texts;
    // Five thousand distinct texts make many different strings compete for any shared storage
    // while all must read back unchanged.
    for (int i = 0; i < 5000; ++i) {
        texts.push_back(QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    // Edge texts: empty, one byte, a control character, two- and four-byte UTF-8, whitespace, and
    // texts of 32 and 33 characters sharing their first 32.
    for (const char *odd :
         {"", "a", "\x7f", "ß", "é", "😀", "a b\tc", "0123456789abcdef0123456789abcdef",
          "0123456789abcdef0123456789abcdefg"}) {
        texts.push_back(QString::fromUtf8(odd));
    }
    // An embedded NUL character must not end the text early.
    texts.push_back(QString(QChar(0)) + QStringLiteral("nul"));
    Value::Map names;
    // Three thousand names plus a non-ASCII one extend the same check to map keys.
    for (int i = 0; i < 3000; ++i) {
        names.emplace(QStringLiteral("field_%1").arg(i), i);
    }
    names.emplace(QString::fromUtf8("größe"), 1);
    texts.push_back(names);
    const QByteArray bytes = ValueCodec::encode(Value(texts));
    // Decoding the same bytes a second time meets names already seen by the first pass, and must
    // still give exact values.
    for (int pass = 0; pass < 2; ++pass) {
        const auto decoded = ValueCodec::decode(bytes);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->array()->size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ((*decoded->array())[i], texts[i]) << pass << " " << i;
        }
    }
}

TEST(Value, FieldNamesOrderAsQStringDoes) {
    const QStringList names = {"",   "a",   "A",   "ab",  "abc", "b",      "Z",
                               "é",  "ü",   "ÿ",   "ſ",   "😀",   "\uffff", "a\u00e9",
                               "ae", "a_b", "a.b", "a/b", "1",   "10",     "9"};
    FieldNameLess less;
    for (const QString &a : names) {
        for (const QString &b : names) {
            // QString's < compares UTF-16 code units, so a surrogate-pair emoji sorts before
            // U+FFFF, and FieldNameLess must agree in every pair.
            EXPECT_EQ(less(a, b), a < b) << a.toStdString() << " " << b.toStdString();
            // The same order against a Latin-1 name, either way round.
            const QByteArray latin1 = b.toLatin1();
            // Only names that survive a round trip through Latin-1 are also tried as
            // QLatin1String; the others, like the emoji, would change in toLatin1.
            if (QString::fromLatin1(latin1) == b) {
                EXPECT_EQ(less(a, QLatin1String(latin1)), a < b)
                    << a.toStdString() << " " << b.toStdString();
                EXPECT_EQ(less(QLatin1String(latin1), a), b < a)
                    << b.toStdString() << " " << a.toStdString();
            }
        }
    }
    // A map finds a field by its Latin-1 name, and keeps QString's order.
    Value::Map map;
    for (const QString &name : names) {
        map.emplace(name, name.size());
    }
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QStringList inMap;
    for (const auto &[name, value] : map) {
        inMap << name;
    }
    EXPECT_EQ(inMap, sorted);
    // A Latin-1 lookup must find the matching stored name, and a name never inserted must give
    // end().
    EXPECT_NE(map.find(QLatin1String("\xe9")), map.end());
    EXPECT_EQ(map.find(QLatin1String("zz")), map.end());
}

// The default form must bring back every kind exactly, including bytes, timestamps, NaN and
// infinities, which a plain JSON number cannot express.
TEST(JsonValue, ExactFormRoundTripsEveryKind) {
    for (const Value &value : everyKind()) {
        const QByteArray text = JsonValue::write(value);
        QString error;
        auto parsed = JsonValue::parse(text, &error);
        ASSERT_TRUE(parsed) << text.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(*parsed, value) << text.toStdString();
    }
}

// Text without a fraction or exponent becomes qint64, and text with either becomes a double, so 41
// and 41.0 parse to unequal values; a $timestamp object becomes a Timestamp.
TEST(JsonValue, NumbersKeepTheirKind) {
    struct Case {
        const char *text;
        Value expected;
    } cases[] = {
        {"41", Value(qint64(41))},
        {"41.0", Value(41.0)},
        {"4.1e1", Value(41.0)},
        {"-7", Value(qint64(-7))},
        {"9223372036854775807", Value(std::numeric_limits<qint64>::max())},
        {"{\"$timestamp\":\"2026-12-13T09:30:00.000001Z\"}", Value(Timestamp{1797154200000001})},
        {"[1, 1.5, \"x\"]", Value(Value::Array{1, 1.5, "x"})},
        {"\"\\u00fc\\n\"", Value(QStringLiteral("ü\n"))},
    };
    for (const auto &c : cases) {
        auto parsed = JsonValue::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(JsonValue, BadTextIsRefusedWithAReason) {
    // Each text fails for a different reason. The integer beyond qint64's maximum is refused
    // rather than turned into a double, and the error text must be filled in each time.
    for (const char *text : {"", "{", "[1,]", "01x", "\"open", "{\"a\" 1}", "99999999999999999999",
                             "{\"$timestamp\":\"yesterday\"}", "tru"}) {
        QString error;
        EXPECT_FALSE(JsonValue::parse(text, &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(JsonValue, TextIsNeverRepairedIntoOtherText) {
    struct Case {
        QByteArray text;
        const char *reason;
    } refused[] = {
        {R"("\ud800")", "lone surrogate"},
        {R"("a\udc00")", "lone surrogate"},
        {R"("\ud800\u0041")", "lone surrogate"},
        {R"({"\ud83d":1})", "lone surrogate"},
        {"\"a\xff\"", "not valid UTF-8"},
        {"\"\xc0\xaf\"", "not valid UTF-8"},     // overlong "/"
        {"\"\xed\xa0\x80\"", "not valid UTF-8"}, // a surrogate written as UTF-8
        {"\"\xe2\x82\"", "not valid UTF-8"},     // cut short
    };
    // Bad escapes and invalid UTF-8 must fail with an error naming the given reason, rather than
    // be replaced with substitute characters.
    for (const Case &c : refused) {
        QString error;
        EXPECT_FALSE(JsonValue::parse(c.text, &error)) << c.text.toHex().toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    // A pair names one character, in either spelling.
    EXPECT_EQ(*JsonValue::parse(R"("\ud83d\ude00")"), Value(QString::fromUtf8("\xf0\x9f\x98\x80")));
    EXPECT_EQ(*JsonValue::parse("\"\xf0\x9f\x98\x80\""),
              Value(QString::fromUtf8("\xf0\x9f\x98\x80")));
}

TEST(ValueCodec, EncodedSizeIsTheLengthOfTheEncoding) {
    std::vector<Value> values = everyKind();
    // Mixed multi-byte UTF-8 makes the character count differ from the byte count. The array of
    // minimum integers and the 70000 bytes need the longer length heads.
    values.push_back(Value(QString::fromUtf8("\xf0\x9f\x98\x80 \xc3\xbc \xe2\x82\xac")));
    values.push_back(Value(Value::Array(300, Value(std::numeric_limits<qint64>::min()))));
    values.push_back(Value::bytes(QByteArray(70000, 'x')));
    values.push_back(Value(Value::Map{{QString(30, QLatin1Char('k')), Value(-1.5)}}));
    for (const Value &value : values) {
        EXPECT_EQ(ValueCodec::encodedSize(value), ValueCodec::encode(value).size())
            << value.debugText().left(80).toStdString();
    }
}

TEST(JsonValue, PlainFormWritesTimestampsAsIsoText) {
    const Value value(Value::Map{{"at", Timestamp{1797154200000000}}, {"n", 2.5}});
    // Plain form drops the $timestamp wrapper and writes the ISO text with no fraction when the
    // microseconds are zero.
    EXPECT_EQ(JsonValue::write(value, JsonValue::Form::Plain),
              QByteArray("{\"at\":\"2026-12-13T09:30:00Z\",\"n\":2.5}"));
}

TEST(Value, IntegersAndDoublesAreDistinctButOrderedByValue) {
    EXPECT_NE(Value(qint64(41)), Value(41.0));
    // A double and an integer of equal value are not equal, but ordering puts the integer first so
    // the order stays total.
    EXPECT_LT(Value(qint64(41)), Value(41.0)); // equal value: integer first, a total order
    EXPECT_LT(Value(41.0), Value(qint64(42)));
    EXPECT_LT(Value(qint64(9007199254740992LL)), Value(qint64(9007199254740993LL)));
    // The integer 2^53+1 would round to 2^53 as a double, yet must still sort above the double
    // 2^53, so mixed comparison cannot simply convert to double.
    EXPECT_LT(Value(9007199254740992.0), Value(qint64(9007199254740993LL)));
    EXPECT_LT(Value(std::nan("")), Value(-std::numeric_limits<double>::infinity()));
}

// Type order runs null, boolean, numbers mixed by value, timestamp, string, bytes, array, map.
// Strings sort by code point, so U+FFFD comes before the emoji, unlike the UTF-16 order used for
// field names. Arrays compare element by element, with a prefix first.
TEST(Value, OrderIsByTypeThenValue) {
    // Each entry is less than the next.
    const std::vector<Value> ascending = {
        Value(),
        Value(false),
        Value(true),
        Value(qint64(-5)),
        Value(1.5),
        Value(qint64(2)),
        Value(Timestamp{0}),
        Value(Timestamp{1}),
        Value(""),
        Value("B"),
        Value("a"),
        Value("é"),
        Value("\uFFFD"),
        Value("😀"),
        Value::bytes("a"),
        Value(Value::Array{}),
        Value(Value::Array{1}),
        Value(Value::Array{1, 2}),
        Value(Value::Array{2}),
        Value(Value::Map{}),
        Value(Value::Map{{"a", 1}}),
    };
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(ascending[i], ascending[i + 1]) << ascending[i].debugText().toStdString() << " < "
                                                  << ascending[i + 1].debugText().toStdString();
        // Checking > as well catches an operator> that is not the mirror of operator<.
        EXPECT_GT(ascending[i + 1], ascending[i]);
    }
}

TEST(Timestamp, IsoTextKeepsMicroseconds) {
    struct Case {
        qint64 micros;
        const char *text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1797154200000001, "2026-12-13T09:30:00.000001Z"},
        {1797154200120000, "2026-12-13T09:30:00.12Z"},
        {-1, "1969-12-31T23:59:59.999999Z"},
    };
    for (const auto &c : cases) {
        // The fraction is printed with trailing zeros removed, so 120000 microseconds become .12,
        // and -1 falls in the last microsecond before the epoch.
        EXPECT_EQ(Timestamp{c.micros}.toIsoString(), QString::fromLatin1(c.text));
        auto parsed = Timestamp::fromIsoString(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->micros, c.micros) << c.text;
    }
    // An offset is folded into UTC, so 10:30 at +01:00 parses to the same instant as 09:30Z.
    EXPECT_EQ(Timestamp::fromIsoString(QStringLiteral("2026-12-13T10:30:00+01:00"))->micros,
              1797154200000000);
}
