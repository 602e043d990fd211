/*
 * Checks the style sheet the application runs with and the Style helpers that give widgets a look
 * and a state. Each test reads the colour a QPushButton would paint its text in, after forcing
 * polish, and compares it with the Theme colour that the look or state should give. The sheet is
 * compared with what the test main installed and must have no @ names left in it.
 */
#include "platform/ui/Style.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Theme.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vendara;

namespace {
QColor textColour(QPushButton &button) {
    // Applies the style sheet now, so the palette read next already reflects the button's look and
    // state without the button being shown.
    button.ensurePolished();
    return button.palette().color(button.foregroundRole());
}
} // namespace

// The test main installs the sheet as the app does; every colour name in it is filled.
TEST(Style, TheInstalledSheetHasEveryColourFilledIn) {
    const QString sheet = Style::sheet(AppStyleSheet);
    EXPECT_EQ(qApp->styleSheet(), sheet);
    // @ marks a colour name still to be filled in, and Style::sheet must replace each of them.
    EXPECT_FALSE(sheet.contains(QLatin1Char('@')));
    EXPECT_TRUE(sheet.contains(Theme::tint().name()));
    EXPECT_TRUE(sheet.contains(QStringLiteral("[look=\"weekName\"]")));
}

// A look that follows data changes with it, after the widget was polished, and back again.
TEST(Style, AStateChangeAfterPolishShowsTheStatesLook) {
    struct Case {
        const char *booking;
        QColor text;
    };
    const Case cases[] = {
        {"outOfHours", QColor(0x8a, 0x4b, 0x00)},
        {"more", Theme::tint()},
        {"booked", Theme::tintDark()},
    };
    QPushButton button;
    Style::setLook(&button, "weekName");
    Style::setState(&button, "booking", QStringLiteral("booked"));
    // Polished once with "booked" before the loop, so every later state change has to restyle a
    // button that is already polished.
    ASSERT_EQ(textColour(button), Theme::tintDark());
    // The cases end on "booked" again, so going back to an earlier state is checked as well.
    for (const Case &c : cases) {
        Style::setState(&button, "booking", QString::fromLatin1(c.booking));
        EXPECT_EQ(textColour(button), c.text) << c.booking;
    }
}

TEST(Style, TextLooksGiveTheThemesColours) {
    struct Case {
        const char *look;
        QColor text;
    };
    const Case cases[] = {
        {"labelText", Theme::label()},
        {"secondaryText", Theme::secondaryLabel()},
        {"placeholderText", Theme::placeholder()},
        {"tintText", Theme::tint()},
        {"tintDarkText", Theme::tintDark()},
        {"destructiveText", Theme::destructive()},
    };
    for (const Case &c : cases) {
        QPushButton button;
        Style::setLook(&button, c.look);
        EXPECT_EQ(textColour(button), c.text) << c.look;
    }
}

// An alert's destructive button reads in the destructive colour, the others in the tint.
TEST(Style, AlertButtonsTakeTheirActionsColour) {
    // The alert has no parent, so it is deleted by hand at the end.
    auto *alert = new AlertController(QStringLiteral("Delete?"), QString());
    alert->addAction({QStringLiteral("Delete"), AlertAction::Style::Destructive, {}});
    alert->addAction({QStringLiteral("Cancel"), AlertAction::Style::Cancel, {}});
    // Builds the buttons, one per action in the order they were added, without showing the alert.
    alert->loadViewIfNeeded();
    ASSERT_EQ(alert->buttons().size(), 2);
    EXPECT_EQ(textColour(*alert->buttons()[0]), Theme::destructive());
    EXPECT_EQ(textColour(*alert->buttons()[1]), Theme::tint());
    EXPECT_EQ(alert->buttons()[1]->font().weight(), QFont::DemiBold);
    delete alert;
}
