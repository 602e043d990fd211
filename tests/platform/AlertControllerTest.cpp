/*
 * Checks that an alert presented from the window's root view controller shows its title and
 * message in the labels named alertTitle and alertMessage. It also checks that the alert lays out
 * a 300-wide card centred over the window and that the tapped action runs only once the alert has
 * closed. The test presents the alert, waits for it to appear, taps the second button, and then
 * checks the recorded actions and that the presenter no longer has a presented controller.
 */
#include "platform/ui/AlertController.h"
#include "ScreenTestSupport.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

TEST(AlertController, ShowsTitleMessageAndRunsTheTappedActionAfterClosing) {
    Window window;
    auto *presenter = new ViewController;
    window.resize(1024, 768);
    window.setRootViewController(presenter);
    window.show();
    QStringList ran;
    // A QPointer becomes null if the alert is deleted, so the Delete action can look at the alert
    // without touching a dead object.
    QPointer<AlertController> alert = new AlertController(QStringLiteral("Delete note?"),
                                                          QStringLiteral("This cannot be undone."));
    alert->addAction({QStringLiteral("Cancel"), AlertAction::Style::Cancel,
                      [&] { ran << QStringLiteral("cancel"); }});
    alert->addAction({QStringLiteral("Delete"), AlertAction::Style::Destructive, [&] {
                          // The recorded text tells the two cases apart: "delete while shown"
                          // would mean the action ran before the alert had gone.
                          ran << (alert && alert->isAppeared()
                                      ? QStringLiteral("delete while shown")
                                      : QStringLiteral("delete"));
                      }});
    presenter->present(alert, true);
    ASSERT_TRUE(waitUntil([&] { return alert->isAppeared(); }));
    EXPECT_EQ(alert->findChild<QLabel *>(QStringLiteral("alertTitle"))->text(),
              QStringLiteral("Delete note?"));
    EXPECT_EQ(alert->findChild<QLabel *>(QStringLiteral("alertMessage"))->text(),
              QStringLiteral("This cannot be undone."));
    ASSERT_EQ(alert->buttons().size(), 2);
    // A centred card over the dimmed window.
    const QRect card = PresentationLayer::of(alert)->cardGeometry();
    EXPECT_EQ(card.center().x(), window.rect().center().x());
    EXPECT_EQ(card.width(), 300);

    // Buttons are expected in the order the actions were added, so index 1 is Delete; Cancel must
    // not run.
    tap(alert->buttons()[1]);
    // The action runs after the dismissal, not inside tap, so the test has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("delete")});
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}
