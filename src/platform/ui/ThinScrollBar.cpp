/*
 * Marks the area's vertical scroll bar with the look the sheet styles as the thin bar.
 */
#include "platform/ui/ThinScrollBar.h"

#include "platform/ui/Style.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace vendara {

void thinScrollBar(QAbstractScrollArea *area) {
    Style::setLook(area->verticalScrollBar(), "thinScrollBar");
}

} // namespace vendara
