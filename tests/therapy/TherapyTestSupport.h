#pragma once

#include "../platform/ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/TableView.h"
#include "therapy/TherapyScenes.h"
#include "views/AppServices.h"

#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

namespace vendara::test {

// The therapy screens as the app makes them, over a home screen at the root of a navigation
// stack in a tablet-sized window.
struct TherapyScene {
    Storyboard board{QStringLiteral("Main")};
    AppServices services;
    Window window;
    ViewController *home = nullptr;

    // `homeScene`: the identifier the root screen has, for segues from one screen only.
    explicit TherapyScene(DocumentStore *store = nullptr,
                          const QString &homeScene = QStringLiteral("home")) {
        services.documents = store;
        registerTherapyScenes(board, services);
        board.registerScene(homeScene, [] { return new ViewController; });
        home = board.instantiateViewController(homeScene);
        window.resize(1024, 768);
        window.setRootViewController(new NavigationController(home));
        window.show();
        waitUntil([this] { return home->isAppeared(); });
    }

    NavigationController *navigation() const {
        return qobject_cast<NavigationController *>(window.rootViewController());
    }
    // Performs `segue` from the home screen and waits for its screen on top.
    template <typename T> T *open(const QString &segue, QObject *sender = nullptr) {
        home->performSegue(segue, sender ? sender : home);
        return waitForTop<T>();
    }
    // A screen of the scene's storyboard made by `factory` (so that its segues work), shown.
    template <typename T> T *show(std::function<T *()> factory) {
        const QString scene = QStringLiteral("custom%1").arg(++m_custom);
        board.registerScene(scene, [factory] { return factory(); });
        return push(qobject_cast<T *>(board.instantiateViewController(scene)));
    }
    // Shows `screen` on top, as a segue would.
    template <typename T> T *push(T *screen) {
        navigation()->pushViewController(screen, false);
        return waitForTop<T>();
    }
    template <typename T> T *waitForTop(int ms = 5000) const {
        T *top = nullptr;
        waitUntil(
            [&] {
                top = qobject_cast<T *>(navigation()->topViewController());
                return top && top->isAppeared() && !navigation()->isAnimating();
            },
            ms);
        return top && top->isAppeared() ? top : nullptr;
    }

private:
    int m_custom = 0;
};

// Taps row `row` of a single-section table, scrolling it into view first, as a finger would.
inline void tapRow(TableView *table, int row) {
    QWidget *cell = table->cellForRow({0, row});
    ASSERT_TRUE(cell) << "row " << row;
    table->ensureWidgetVisible(cell->parentWidget(), 0, 0);
    tap(cell);
}

// A sample file of our own in a folder of its own.
struct SampleFolder {
    QTemporaryDir dir;
    void write(const char *name, const QByteArray &json) {
        QFile file(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    QString path() const { return dir.path(); }
};

} // namespace vendara::test
