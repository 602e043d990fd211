/*
 * Installs ButtonDimming on the application and checks through viewAlpha that buttons read 1.0
 * while enabled and 0.5 while disabled. This holds whether a button is disabled directly, disabled
 * before it is shown, or disabled through its parent. The first test runs each kind of button
 * through the same loop, including one created inside a Qt class, and also repeats setEnabled
 * calls.
 */
#include "platform/ui/ButtonDimming.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewAlpha.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vendara;

namespace {
// kind labels failure messages; make creates the button under the given parent, which then owns
// it.
struct Maker {
    const char *kind;
    std::function<QAbstractButton *(QWidget *parent)> make;
};
} // namespace

TEST(ButtonDimming, EveryKindOfButtonDimsWhileDisabled) {
    // Both tests call install on the same application, so in one run it is installed more than
    // once.
    ButtonDimming::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    const Maker makers[] = {
        {"push button", [](QWidget *p) { return new QPushButton(QStringLiteral("Go"), p); }},
        {"tool button", [](QWidget *p) { return new QToolButton(p); }},
        {"check box", [](QWidget *p) { return new QCheckBox(p); }},
        {"switch", [](QWidget *p) { return new Switch(p); }},
        // Made by a layout class, not by our code.
        {"dialog button box",
         [](QWidget *p) {
             auto *box = new QDialogButtonBox(QDialogButtonBox::Ok, p);
             // The button belongs to the box, so dimming has to reach buttons that Qt's own
             // classes create.
             return box->button(QDialogButtonBox::Ok);
         }},
    };
    for (const Maker &maker : makers) {
        // A fresh parent for each kind deletes that button at the end of its pass, so no state
        // carries over.
        QWidget parent;
        QAbstractButton *button = maker.make(&parent);
        parent.show();
        EXPECT_DOUBLE_EQ(viewAlpha(button), 1.0) << maker.kind;
        button->setEnabled(false);
        EXPECT_DOUBLE_EQ(viewAlpha(button), 0.5) << maker.kind;
        // Setting the state it already has keeps the alpha that goes with it.
        button->setEnabled(false);
        EXPECT_DOUBLE_EQ(viewAlpha(button), 0.5) << maker.kind;
        button->setEnabled(true);
        EXPECT_DOUBLE_EQ(viewAlpha(button), 1.0) << maker.kind;
        button->setEnabled(true);
        EXPECT_DOUBLE_EQ(viewAlpha(button), 1.0) << maker.kind;
    }
}

TEST(ButtonDimming, ButtonsMadeDisabledOrInADisabledContainerAreDimmed) {
    ButtonDimming::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    QWidget container;
    auto *early = new QPushButton(&container);
    // Disabled before the container is ever shown, so dimming must already apply when the button
    // first appears.
    early->setEnabled(false);
    auto *child = new QPushButton(&container);
    container.show();
    EXPECT_DOUBLE_EQ(viewAlpha(early), 0.5);
    EXPECT_DOUBLE_EQ(viewAlpha(child), 1.0);
    container.setEnabled(false);
    EXPECT_DOUBLE_EQ(viewAlpha(child), 0.5);
    container.setEnabled(true);
    EXPECT_DOUBLE_EQ(viewAlpha(child), 1.0);
    // Re-enabling the container brings back only the child that was disabled through it; Qt keeps
    // a button that was disabled on its own disabled, so early stays dimmed.
    EXPECT_DOUBLE_EQ(viewAlpha(early), 0.5);
}
