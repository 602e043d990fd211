/*
 * Checks three shell layout rules against fixed numbers: how the login table's spacer rows share
 * the height left by its content rows, where the page chooser opens from and which page a tag
 * selects, and where the login text field puts its text beside a left view. The text-field case
 * runs both the pure rectangle function and a live widget with an icon attached.
 */
#include "app/LoginLayout.h"
#include "app/PageChoserRules.h"
#include "app/loginPageTextField.h"

#include <gtest/gtest.h>

using namespace vendara;

// The four content rows take 4 × 92 = 368. For a 600 table each spacer is (600 − 368) / 2 = 116,
// and for 368 the spacers are 0.
TEST(LoginLayout, SpacerRowsCentreTheFourContentRows) {
    struct Case {
        double tableHeight;
        double spacer;
    };
    for (const Case c : {Case{600, 116}, Case{768, 200}, Case{368, 0}}) {
        EXPECT_DOUBLE_EQ(loginRowHeight(0, c.tableHeight), c.spacer) << c.tableHeight;
        EXPECT_DOUBLE_EQ(loginRowHeight(5, c.tableHeight), c.spacer) << c.tableHeight;
        double total = 0;
        for (int row = 0; row < LoginRowCount; ++row) {
            total += loginRowHeight(row, c.tableHeight);
            if (row > 0 && row < 5) {
                EXPECT_DOUBLE_EQ(loginRowHeight(row, c.tableHeight), 92);
            }
        }
        // The sum over every row must equal the table height, so no other row may take any height.
        EXPECT_DOUBLE_EQ(total, c.tableHeight);
    }
}

TEST(PageChoserRules, SourceRectangleAndTags) {
    // The source is 180 wide and 300 high, against the right edge: 1024 − 180 = 844. With no width
    // it sits just left of zero.
    EXPECT_EQ(pageChoserSourceRect(1024.0), QRectF(844, 0, 180, 300));
    EXPECT_EQ(pageChoserSourceRect(std::nullopt), QRectF(-180, 0, 180, 300));
    struct Case {
        int tag, selected, pages;
        std::optional<int> index;
    };
    // Tags count from 1: tag n gives index n − 1 when it lies in 1..pages and is not the selected
    // page, and no index otherwise.
    const Case cases[] = {
        {2, 0, 7, 1},            // tag 2 selects the second page
        {1, 0, 7, std::nullopt}, // the page already shown
        {7, 6, 7, std::nullopt},
        {7, 0, 7, 6},
        {0, 0, 7, std::nullopt}, // out of range
        {8, 0, 7, std::nullopt},
        {-1, 0, 7, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pageIndexForTag(c.tag, c.selected, c.pages), c.index)
            << c.tag << " " << c.selected;
    }
}

TEST(loginPageTextField, TextSitsBesideTheLeftViewInsetByThePadding) {
    EXPECT_EQ(loginPageTextField::padding, QMargins(16, 0, 0, 0));
    // The text starts after the left view's width plus the 16 padding: a 42-wide view gives x 58
    // and width 300 − 58 = 242.
    EXPECT_EQ(loginPageTextField::textRect(QRect(0, 0, 300, 56), 0), QRect(16, 0, 284, 56));
    EXPECT_EQ(loginPageTextField::textRect(QRect(0, 0, 300, 56), 42), QRect(58, 0, 242, 56));

    loginPageTextField field;
    field.resize(300, 56);
    auto *icon = new QWidget;
    icon->setGeometry(0, 0, 28, 28);
    // setLeftView takes the icon as a child, keeps its 28×28 size and centres it vertically in the
    // 56-high field.
    field.setLeftView(icon);
    EXPECT_EQ(icon->parentWidget(), &field);
    EXPECT_EQ(icon->size(), QSize(28, 28));
    EXPECT_EQ(icon->geometry().center().y(), QRect(0, 0, 300, 56).center().y());
    // The left text margin is the icon's right edge plus one, the first free column, plus the 16
    // padding.
    EXPECT_EQ(field.textMargins().left(), icon->geometry().right() + 1 + 16);
}
