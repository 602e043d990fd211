/*
 * Makes the two widgets of the calendar pages' paging bar, each parented to `parent`, with the
 * same font, size and style look so both pages match. Callers place them and connect the buttons.
 */
#include "calendar/CalendarControls.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QLabel>
#include <QPushButton>

namespace vendara {

QPushButton *pagingButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(15, QFont::DemiBold));
    button->setFixedHeight(36);
    button->setMinimumWidth(112);
    Style::setLook(button, "pagingButton");
    return button;
}

QLabel *pagingTitleLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFont(Theme::font(22, QFont::DemiBold));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(220);
    Style::setLook(label, "labelText");
    return label;
}

} // namespace vendara
