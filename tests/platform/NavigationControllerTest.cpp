/*
 * Tests NavigationController and TabBarController inside a Window. Screens are pushed and popped,
 * with or without animation, and each transition must call the appearance hooks in a fixed
 * interleaved order, destroy popped screens and keep the earlier screens' state. Screen logs every
 * hook to a shared list. Stack builds a window with a root screen and clears the log once the root
 * has appeared, so each test sees only its own transitions.
 */
#include "platform/ui/NavigationController.h"
#include "ScreenTestSupport.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// Records each appearance hook as its name plus the event in the caller's list; field holds typed
// text, so a test can check that a screen was kept rather than rebuilt.
class Screen : public ViewController {
public:
    Screen(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log) {
        setTitle(m_name);
        field = new QLineEdit(this);
    }
    QLineEdit *field;

protected:
    void viewWillAppear(bool) override { m_log->append(m_name + QStringLiteral(" willAppear")); }
    void viewDidAppear(bool) override { m_log->append(m_name + QStringLiteral(" didAppear")); }
    void viewWillDisappear(bool) override {
        m_log->append(m_name + QStringLiteral(" willDisappear"));
    }
    void viewDidDisappear(bool) override {
        m_log->append(m_name + QStringLiteral(" didDisappear"));
    }

private:
    QString m_name;
    QStringList *m_log;
};

struct Stack {
    // Declared before window, so it is destroyed after the window.
    QStringList log;
    Window window;
    NavigationController *navigation;
    Screen *root;
    Stack() {
        root = new Screen(QStringLiteral("root"), &log);
        navigation = new NavigationController(root);
        window.resize(1024, 768);
        window.setRootViewController(navigation);
        window.show();
        // Clearing only after the root has appeared leaves just the test's own pushes and pops in
        // the log.
        waitUntil([this] { return root->isAppeared(); });
        log.clear();
    }
    Screen *push(const QString &name, bool animated) {
        auto *screen = new Screen(name, &log);
        navigation->pushViewController(screen, animated);
        // Waits until the new screen has finished appearing, so an animated push is complete
        // before the next step runs.
        waitUntil([screen] { return screen->isAppeared(); });
        return screen;
    }
};
} // namespace

TEST(NavigationController, GoingBackShowsTheEarlierScreenAsItWasLeft) {
    // Each pass builds a fresh Stack, so the animated run and the plain run share no state.
    for (const bool animated : {false, true}) {
        Stack stack;
        stack.root->field->setText(QStringLiteral("typed before"));
        Screen *second = stack.push(QStringLiteral("second"), animated);
        EXPECT_FALSE(stack.root->isVisible());
        EXPECT_TRUE(second->isVisible());
        EXPECT_TRUE(stack.navigation->navigationBar()->backButton()->isVisible());
        QPointer<Screen> gone = second;
        ViewController *popped = stack.navigation->popViewController(animated);
        EXPECT_EQ(popped, second);
        ASSERT_TRUE(waitUntilDeleted(gone)) << "popped screens are destroyed";
        EXPECT_EQ(stack.navigation->topViewController(), stack.root);
        EXPECT_TRUE(stack.root->isVisible());
        EXPECT_EQ(stack.root->field->text(), QStringLiteral("typed before"));
        EXPECT_EQ(stack.root->pos(), QPoint(0, 0));
        EXPECT_FALSE(stack.navigation->navigationBar()->backButton()->isVisible());
        // The expected order interleaves the two screens: both will-hooks fire before either
        // did-hook, first for the push and again for the pop.
        EXPECT_EQ(stack.log,
                  (QStringList{"root willDisappear", "second willAppear", "root didDisappear",
                               "second didAppear", "second willDisappear", "root willAppear",
                               "second didDisappear", "root didAppear"}))
            << (animated ? "animated" : "not animated");
    }
}

TEST(NavigationController, PopToAndPopToRootRemoveEverythingAbove) {
    Stack stack;
    Screen *second = stack.push(QStringLiteral("second"), false);
    Screen *third = stack.push(QStringLiteral("third"), false);
    stack.push(QStringLiteral("fourth"), true);
    EXPECT_EQ(stack.navigation->viewControllers().size(), 4);

    // Popping to second removes third and fourth, and the list is returned with the one nearest
    // above the target first.
    const QList<ViewController *> removed = stack.navigation->popToViewController(second, true);
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(removed.first(), third);
    ASSERT_TRUE(waitUntil([&] { return second->isAppeared(); }));
    EXPECT_EQ(stack.navigation->viewControllers(), (QList<ViewController *>{stack.root, second}));
    // The back button names the screen it returns to.
    EXPECT_EQ(stack.navigation->navigationBar()->backButton()->text(),
              QStringLiteral("\u2039 root"));

    stack.push(QStringLiteral("again"), false);
    // again and second are both above the root, so two are removed.
    EXPECT_EQ(stack.navigation->popToRootViewController(false).size(), 2);
    EXPECT_EQ(stack.navigation->viewControllers(), (QList<ViewController *>{stack.root}));
    EXPECT_TRUE(stack.root->isAppeared());
    // Nothing above the root: nothing to pop.
    EXPECT_EQ(stack.navigation->popViewController(true), nullptr);
    EXPECT_TRUE(stack.navigation->popToViewController(stack.root, true).isEmpty());
}

TEST(NavigationController, PushingCreatesAFreshScreenEachTime) {
    Stack stack;
    Screen *first = stack.push(QStringLiteral("detail"), false);
    first->field->setText(QStringLiteral("old"));
    stack.navigation->popViewController(false);
    // The same name yields a new Screen object, so the text typed into the popped screen is gone.
    Screen *second = stack.push(QStringLiteral("detail"), false);
    EXPECT_TRUE(second->field->text().isEmpty());
}

TEST(NavigationController, TheBackButtonPops) {
    Stack stack;
    stack.push(QStringLiteral("second"), false);
    tap(stack.navigation->navigationBar()->backButton());
    ASSERT_TRUE(waitUntil([&] { return stack.root->isAppeared(); }));
    EXPECT_EQ(stack.navigation->viewControllers().size(), 1);
}

TEST(TabBarController, SelectingAPageMovesAppearanceAndIgnoresIndexesOutOfRange) {
    QStringList log;
    Window window;
    auto *tabs = new TabBarController;
    auto *a = new Screen(QStringLiteral("a"), &log);
    auto *b = new Screen(QStringLiteral("b"), &log);
    tabs->setViewControllers({a, b});
    window.resize(800, 600);
    window.setRootViewController(tabs);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return a->isAppeared(); }));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    log.clear();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(log,
              (QStringList{"a willDisappear", "b willAppear", "a didDisappear", "b didAppear"}));
    log.clear();
    // Indexes 2 and -1 fall outside the two tabs and are ignored, and reselecting the current tab
    // logs nothing.
    tabs->setSelectedIndex(2);
    tabs->setSelectedIndex(-1);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(log.isEmpty());
    tabs->setTabBarHidden(true);
    // With the tab bar hidden, the selected screen fills the whole 800 by 600 window.
    EXPECT_EQ(b->geometry(), QRect(0, 0, 800, 600));
}
