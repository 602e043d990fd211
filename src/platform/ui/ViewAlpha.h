#pragma once

#include <QtGlobal>

class QWidget;

namespace vendara {

// A view's opacity with what it contains, 0 to 1 (1 when never set).
qreal viewAlpha(const QWidget *view);
void setViewAlpha(QWidget *view, qreal alpha);

} // namespace vendara
