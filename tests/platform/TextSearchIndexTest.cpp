/*
 * Checks TextSearchIndex::find: substring matching that ignores case, including beyond ASCII,
 * returns the indexes of matching texts in ascending order. An empty search matches every text,
 * null and empty ones too. A default-constructed index finds nothing.
 */
#include "platform/base/TextSearchIndex.h"

#include <gtest/gtest.h>

using namespace vendara;

TEST(TextSearchIndex, FindsTextsContainingTheSearchIgnoringCaseInOrder) {
    const TextSearchIndex index(
        QStringList{QStringLiteral("Leg Raise"), QString(), QStringLiteral("Arm Stretch"),
                    QStringLiteral("Forearm Curl"), QStringLiteral(""),
                    QStringLiteral("ÜBUNG für ARME"), QStringLiteral("Σπαστικότητα")});
    struct Case {
        QString text;
        std::vector<int> found;
    };
    // "e" reaches text 5 only through "ARME" once case is ignored; " " matches exactly the texts
    // with a space, so neither 1, 4 nor 6.
    const Case cases[] = {
        {QStringLiteral("arm"), {2, 3, 5}},
        {QStringLiteral("aRM"), {2, 3, 5}},
        {QStringLiteral("forearm curl"), {3}},
        {QStringLiteral("übung"), {5}},
        {QStringLiteral("σπαστ"), {6}},
        {QStringLiteral("e"), {0, 2, 3, 5}},
        {QStringLiteral("arms"), {}},
        {QStringLiteral(" "), {0, 2, 3, 5}},
        // Empty: everything, the absent and the empty text included.
        {QString(), {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(index.find(c.text), c.found) << c.text.toStdString();
    }
    EXPECT_EQ(index.size(), 7);
    EXPECT_TRUE(TextSearchIndex().find(QStringLiteral("a")).empty());
}
