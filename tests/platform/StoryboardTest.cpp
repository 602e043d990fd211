/*
 * Exercises Storyboard scene and segue lookup through a small Scene view controller that appends
 * each prepare, load and appear to a shared log. The Fixture registers two scenes, a pushing
 * segue, a presenting segue and a segue to a scene that was never registered. It then shows the
 * first scene inside a NavigationController in a window and waits until that scene has appeared.
 * The tests perform segues from that first scene and check the navigation stack, the presenting
 * links, the order of the log and the console lines written for unknown names.
 */
#include "platform/ui/Storyboard.h"
#include "ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// Records what happens to it, in order, in a shared log.
class Scene : public ViewController {
public:
    // The log is borrowed. Fixture declares it before the board and the window, so it is destroyed
    // after them.
    Scene(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log) {}
    // Filled in by the source scene's prepare and logged at load, which shows whether prepare ran
    // before the view was loaded.
    QString input;
    QObject *preparedSender = nullptr;
    QString preparedSegue;

    // Runs on the source once the destination exists but before it loads, so the destination's
    // input can still be set here.
    void prepare(const StoryboardSegue &segue, QObject *sender) override {
        m_log->append(m_name + QStringLiteral(" prepare ") + segue.identifier());
        preparedSegue = segue.identifier();
        preparedSender = sender;
        // Destinations of any other class are left as they are.
        if (auto *next = dynamic_cast<Scene *>(segue.destination())) {
            next->input = QStringLiteral("from ") + m_name;
        }
    }

protected:
    void viewDidLoad() override { m_log->append(m_name + QStringLiteral(" load ") + input); }
    void viewDidAppear(bool) override { m_log->append(m_name + QStringLiteral(" appear")); }

private:
    QString m_name;
    QStringList *m_log;
};

struct Fixture {
    QStringList log;
    Storyboard board{QStringLiteral("Main")};
    Window window;
    NavigationController *navigation = nullptr;
    Scene *first = nullptr;

    Fixture() {
        board.registerScene(QStringLiteral("first"),
                            [this] { return new Scene(QStringLiteral("first"), &log); });
        board.registerScene(QStringLiteral("second"),
                            [this] { return new Scene(QStringLiteral("second"), &log); });
        board.registerSegue(QStringLiteral("next"), QStringLiteral("second"));
        board.registerSegue(QStringLiteral("sheet"), QStringLiteral("second"),
                            Storyboard::SegueKind::Present);
        board.registerSegue(QStringLiteral("broken"), QStringLiteral("noSuchScene"));
        // The factory registered for "first" builds a Scene, so the static_cast matches the
        // object.
        first = static_cast<Scene *>(board.instantiateViewController(QStringLiteral("first")));
        navigation = new NavigationController(first);
        window.resize(800, 600);
        window.setRootViewController(navigation);
        window.show();
        // The first scene's own load and appear entries are logged before any test starts.
        waitUntil([this] { return first->isAppeared(); });
    }
};
} // namespace

TEST(Storyboard, SegueCreatesTheDestinationLetsTheSourcePrepareThenShowsIt) {
    Fixture f;
    QObject sender;
    // Drops the first scene's load and appear entries, so the log holds only what the segue
    // causes.
    f.log.clear();
    f.first->performSegue(QStringLiteral("next"), &sender);
    ASSERT_EQ(f.navigation->viewControllers().size(), 2);
    auto *second = static_cast<Scene *>(f.navigation->topViewController());
    EXPECT_EQ(second->storyboardIdentifier(), QStringLiteral("second"));
    EXPECT_EQ(f.first->preparedSender, &sender);
    EXPECT_EQ(f.first->preparedSegue, QStringLiteral("next"));
    // The log is compared only after the destination has appeared, because its appear entry comes
    // later than the push.
    ASSERT_TRUE(waitUntil([&] { return second->isAppeared(); }));
    // The input handed over in prepare is there when the destination loads.
    EXPECT_EQ(f.log, (QStringList{QStringLiteral("first prepare next"),
                                  QStringLiteral("second load from first"),
                                  QStringLiteral("second appear")}));
}

TEST(Storyboard, PresentingSegueShowsTheDestinationAboveTheSource) {
    Fixture f;
    // "sheet" is registered with SegueKind::Present, so the destination is presented above the
    // first scene instead of pushed, and the stack stays at one.
    f.first->performSegue(QStringLiteral("sheet"), nullptr);
    ViewController *presented = f.first->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->presentingViewController(), f.first);
    EXPECT_EQ(f.navigation->viewControllers().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return presented->isAppeared(); }));
}

TEST(Storyboard, UnknownSeguesAndScenesWriteOneLineAndDoNothing) {
    Fixture f;
    // Collects the lines written while it lives; the three calls below are expected to write
    // exactly one line each.
    ConsoleCapture console;
    f.first->performSegue(QStringLiteral("symptoms"), nullptr);
    // "broken" finds its segue but not its scene, so the message names the storyboard, and prepare
    // is never called.
    f.first->performSegue(QStringLiteral("broken"), nullptr);
    EXPECT_EQ(f.board.instantiateViewController(QStringLiteral("estimationController")), nullptr);
    EXPECT_EQ(f.navigation->viewControllers().size(), 1);
    EXPECT_EQ(f.first->presentedViewController(), nullptr);
    EXPECT_TRUE(f.first->preparedSegue.isEmpty());
    // The runtime class name of Scene is not the base name, so the expected line swaps in the name
    // from the meta object.
    EXPECT_EQ(
        console.all(),
        (QStringList{
            QStringLiteral("vendara::ViewController has no segue with identifier \"symptoms\"")
                .replace(QStringLiteral("vendara::ViewController"),
                         QLatin1String(f.first->metaObject()->className())),
            QStringLiteral("Storyboard \"Main\" has no scene with identifier \"noSuchScene\""),
            QStringLiteral(
                "Storyboard \"Main\" has no scene with identifier \"estimationController\"")}));
}
