#pragma once

class QAbstractScrollArea;

namespace vendara {

// Gives a scrolled list the app's one scroll indicator: a slim bar without arrows or groove,
// as a touch list shows it.
void thinScrollBar(QAbstractScrollArea *area);

} // namespace vendara
