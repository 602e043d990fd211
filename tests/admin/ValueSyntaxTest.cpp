/*
 * Checks how admin text becomes values and back. ValueSyntax::parse reads one typed value, and
 * parseAssignment splits a field=value pair. DocumentText reads a JSON export, writes a document
 * as one exact line and escapes text for a terminal. Each test feeds fixed inputs and checks
 * either the result or that a refusal carries a non-empty reason.
 */
#include "admin/ValueSyntax.h"
#include "admin/DocumentText.h"
#include "support/ValuePrinter.h"

#include <gtest/gtest.h>

using namespace vendara;

TEST(ValueSyntax, EachFormGivesItsType) {
    struct Case {
        const char *text;
        Value expected;
    } cases[] = {
        {"41", Value(41)},
        {"-3", Value(-3)},
        {"41.0", Value(41.0)},
        {"4.1e1", Value(41.0)},
        {".5", Value(0.5)},
        {"true", Value(true)},
        {"false", Value(false)},
        {"null", Value()},
        {"@2026-12-13T09:30:00Z", Value(Timestamp{1797154200000000})},
        {"@2026-12-13T09:30:00.25Z", Value(Timestamp{1797154200250000})},
        {"\"41\"", Value("41")},
        {"\"true\"", Value("true")},
        {"Knee pain", Value("Knee pain")},
        {"", Value("")},
        {"12abc", Value("12abc")},
        {"[1, 2.0, \"x\"]", Value(Value::Array{1, 2.0, "x"})},
        {"{\"drug_id\": 3}", Value(Value::Map{{"drug_id", 3}})},
    };
    for (const auto &c : cases) {
        QString error;
        auto value = ValueSyntax::parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(value) << c.text << ": " << error.toStdString();
        EXPECT_EQ(*value, c.expected) << c.text;
    }
}

// An all-digit number too large to hold is refused, unlike 12abc, which becomes text. An
// unreadable timestamp after @ and unfinished JSON are refused as well.
TEST(ValueSyntax, BadValuesAreRefusedWithAReason) {
    for (const char *text : {"99999999999999999999", "@yesterday", "[1,", "{\"a\":}", "\"open"}) {
        QString error;
        EXPECT_FALSE(ValueSyntax::parse(QString::fromUtf8(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    // parseAssignment splits at the first = only. An empty field name or a missing = is refused,
    // and everything after the first =, here a=b, is parsed as the value, a string.
    QString error;
    EXPECT_FALSE(ValueSyntax::parseAssignment(QStringLiteral("=5"), &error));
    EXPECT_FALSE(ValueSyntax::parseAssignment(QStringLiteral("nofield"), &error));
    auto assignment = ValueSyntax::parseAssignment(QStringLiteral("notes=a=b"), &error);
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->first, QStringLiteral("notes"));
    EXPECT_EQ(assignment->second, Value("a=b"));
}

// Doubles are checked by magnitude alike in bare values, arrays and maps. Past the largest finite
// double is too large, and a nonzero value below the smallest is too small. Zero with any
// exponent, 1e-300 and the largest double itself are accepted.
TEST(ValueSyntax, NumbersThatADoubleCannotHoldAreRefusedInEverySyntax) {
    struct Case {
        const char *text;
        const char *says; // empty: accepted
    } cases[] = {
        {"1e999", "too large"},
        {"-1e999", "too large"},
        {"1e-400", "too small"},
        {"[1e999]", "too large"},
        {"[2.5e-400]", "too small"},
        {"{\"f\": -1e-400}", "too small"},
        {"0e-400", ""},
        {"0.0", ""},
        {"[0.000e5]", ""},
        {"1e-300", ""},
        {"1.7976931348623157e308", ""},
    };
    for (const auto &c : cases) {
        QString error;
        const auto value = ValueSyntax::parse(QString::fromUtf8(c.text), &error);
        // A non-empty says names a word that the error must contain.
        if (*c.says) {
            EXPECT_FALSE(value) << c.text << " was accepted";
            EXPECT_TRUE(error.contains(c.says)) << c.text << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(value) << c.text << ": " << error.toStdString();
        }
    }
}

// The opening bracket sends the text to JSON parsing, which fails on 120000 digits with no closing
// bracket. The error must still name the cause while staying under 300 characters.
TEST(ValueSyntax, AnErrorQuotesOnlyTheStartOfALongValue) {
    const QString value = QStringLiteral("[") + QString(120000, QLatin1Char('1'));
    QString error;
    EXPECT_FALSE(ValueSyntax::parseAssignment(QStringLiteral("x=") + value, &error));
    EXPECT_LT(error.size(), 300) << error.left(300).toStdString();
    EXPECT_TRUE(error.contains("not valid JSON")) << error.left(300).toStdString();
}

TEST(DocumentText, ExportFileIsReadAllOrNothing) {
    QString error;
    auto documents = DocumentText::parseExport(
        R"([{"id":"a","n":1,"at":{"$timestamp":"2026-12-13T09:30:00Z"}},{"n":2.0}])", &error);
    ASSERT_TRUE(documents) << error.toStdString();
    ASSERT_EQ(documents->size(), 2u);
    EXPECT_EQ((*documents)[0].id, QStringLiteral("a"));
    EXPECT_EQ((*documents)[0].fields.count(QStringLiteral("id")), 0u);
    EXPECT_EQ((*documents)[0].fields.at(QStringLiteral("at")), Value(Timestamp{1797154200000000}));
    EXPECT_FALSE((*documents)[1].id);
    EXPECT_EQ((*documents)[1].fields.at(QStringLiteral("n")), Value(2.0));

    for (const char *bad : {R"({"id":"a"})", R"([{"id":"a"}, 3])", R"([{"id":7}])", "[{"}) {
        EXPECT_FALSE(DocumentText::parseExport(bad, &error)) << bad;
    }
}

// When the data holds fields like these, exactLine adds one more $ to each name starting with $,
// writes the identifier as $id and sorts the keys. parseExport undoes this, so the fields equal
// the original data. A lone $x beside $id, or a non-string $id, is refused.
TEST(DocumentText, AFieldNamedIdIsKeptApartFromTheIdentifier) {
    const DocumentSnapshot document(
        "p1", Value(Value::Map{{"id", "patient-7"}, {"$x", 1}, {"$$y", 2}, {"n", 3}}));
    const QByteArray line = DocumentText::exactLine(document);
    EXPECT_EQ(line, R"({"$$$y":2,"$$x":1,"$id":"p1","id":"patient-7","n":3})");
    QString error;
    auto back = DocumentText::parseExport("[" + line + "]", &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ((*back)[0].id, QStringLiteral("p1"));
    EXPECT_EQ(Value((*back)[0].fields), document.data());
    // A document without such fields is written as before.
    EXPECT_EQ(DocumentText::exactLine(DocumentSnapshot("p2", Value(Value::Map{{"n", 1}}))),
              R"({"id":"p2","n":1})");
    for (const char *bad : {R"([{"$id":"a","$x":1}])", R"([{"$id":7,"id":"a"}])"}) {
        EXPECT_FALSE(DocumentText::parseExport(bad, &error)) << bad;
    }
}

TEST(DocumentText, TerminalTextShowsControlCharactersAsEscapes) {
    struct Case {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Ravi"), QStringLiteral("Ravi")},
        {QStringLiteral("R\x1b]0;owned\x07"
                        "avi"),
         QStringLiteral("R\\u001b]0;owned\\u0007avi")},
        {QStringLiteral("a\nb\rc\td"), QStringLiteral("a\\u000ab\\u000dc\\u0009d")},
        {QString::fromUtf8("x\x7f\xc2\x9b"
                           "2J"),
         QStringLiteral("x\\u007f\\u009b2J")},
        {QString::fromUtf8("evil\xe2\x80\xaetxt.exe"), QStringLiteral("evil\\u202etxt.exe")},
        {QString::fromUtf8("Tom\xc3\xa1s \xf0\x9f\x98\x80"),
         QString::fromUtf8("Tom\xc3\xa1s \xf0\x9f\x98\x80")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DocumentText::terminalSafe(c.text), c.shown) << c.text.toStdString();
    }
}
