/*
 * Gives the vertical scroll bar of a scroll area the "thinScrollBar" look through Style.
 */
#include "ThinScrollBar.h"

#include "Style.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace vendara {

void thinScrollBar(QAbstractScrollArea *area) {
    Style::setLook(area->verticalScrollBar(), "thinScrollBar");
}

} // namespace vendara
