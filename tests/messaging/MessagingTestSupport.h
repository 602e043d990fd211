#pragma once

#include "platform/ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/TableView.h"

#include <QScrollBar>

namespace vendara::test {

// A screen at the bottom of a navigation stack in a tablet-sized window.
struct ScreenInWindow {
    Window window;
    NavigationController *navigation;
    explicit ScreenInWindow(ViewController *screen) {
        navigation = new NavigationController(screen);
        window.resize(1024, 768);
        window.setRootViewController(navigation);
        window.show();
        window.activateWindow();
        waitUntil([screen] { return screen->isAppeared(); });
    }
};

// The row widget at `row` of a one-section table, as type T.
template <typename T> T *cellAt(TableView *table, int row) {
    return qobject_cast<T *>(table->cellForRow({0, row}));
}

// Whether the row shows whole in the table's visible part.
inline bool rowShowsWhole(TableView *table, int row) {
    const QRect frame = table->rectForRow({0, row});
    const QRect visible(QPoint(0, table->verticalScrollBar()->value()), table->viewport()->size());
    return !frame.isNull() && visible.contains(frame);
}

} // namespace vendara::test
