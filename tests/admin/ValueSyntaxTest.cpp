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

TEST(ValueSyntax, BadValuesAreRefusedWithAReason) {
    for (const char *text : {"99999999999999999999", "@yesterday", "[1,", "{\"a\":}", "\"open"}) {
        QString error;
        EXPECT_FALSE(ValueSyntax::parse(QString::fromUtf8(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    QString error;
    EXPECT_FALSE(ValueSyntax::parseAssignment(QStringLiteral("=5"), &error));
    EXPECT_FALSE(ValueSyntax::parseAssignment(QStringLiteral("nofield"), &error));
    auto assignment = ValueSyntax::parseAssignment(QStringLiteral("notes=a=b"), &error);
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->first, QStringLiteral("notes"));
    EXPECT_EQ(assignment->second, Value("a=b"));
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
