#include "casesheet/BarButton.h"

#include "platform/ui/Style.h"

#include <QPushButton>

namespace vendara {

QPushButton *barButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    // Flat keeps the platform button's metrics, so the bar lays it out as before.
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    Style::setLook(button, "caseSheetBarButton");
    return button;
}

} // namespace vendara
