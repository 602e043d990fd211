#pragma once

// Moving through a consultation as a doctor does: tapping rows by what they say and waiting
// for each step to come in.
#include "../platform/ScreenTestSupport.h"
#include "consultation/StepTable.h"
#include "platform/ui/NavigationController.h"

#include <QLabel>
#include <QTextStream>

namespace vendara::test {

// Taps the row of `table` that shows `text`; false (and a line) when no row does.
inline bool tapRowNamed(StepTable *table, const QString &text) {
    for (int row = 0; row < table->rows(); ++row) {
        table->scrollToRow(row);
        QList<QLabel *> labels = table->cell(row)->findChildren<QLabel *>();
        if (auto *own = qobject_cast<QLabel *>(table->cell(row))) {
            labels << own;
        }
        for (QLabel *label : labels) {
            if (label->text() == text) {
                tap(table->cell(row), QPoint(30, table->cell(row)->height() / 2));
                return true;
            }
        }
    }
    QTextStream(stderr) << "no row " << text << '\n';
    return false;
}

// The top screen once it is of class T, shown and no longer moving; nullptr after 10 s.
template <typename T> T *waitForTop(NavigationController *navigation) {
    T *screen = nullptr;
    waitUntil(
        [&] {
            screen = qobject_cast<T *>(navigation->topViewController());
            return screen && screen->isAppeared() && !navigation->isAnimating();
        },
        10000);
    return screen && screen->isAppeared() ? screen : nullptr;
}

} // namespace vendara::test
