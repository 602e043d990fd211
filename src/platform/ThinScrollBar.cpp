#include "ThinScrollBar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace vendara {

void thinScrollBar(QAbstractScrollArea *area) {
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 3px 2px 3px 0; }"
        "QScrollBar::handle:vertical { background: rgba(60, 60, 67, 80); border-radius: 2px;"
        " min-height: 28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

} // namespace vendara
