/*
 * Builds the pieces of a popover's top. Buttons and captions are returned without a parent for the
 * caller to place. The 68-high title bar puts an optional cancel on the left, the title between
 * two stretches and an optional confirm on the right. Their looks come from the names set through
 * Style::setLook.
 */
#include "views/PopoverChrome.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

QPushButton *popoverButton(const QString &title, bool prominent) {
    auto *button = new QPushButton(title);
    // The button never takes keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // A prominent button is DemiBold and has its own look name.
    button->setFont(Theme::font(16, prominent ? QFont::DemiBold : QFont::Normal));
    button->setFixedHeight(40);
    button->setMinimumWidth(96);
    Style::setLook(button, prominent ? "popoverButtonProminent" : "popoverButton");
    return button;
}

QLabel *popoverCaption(const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(12, QFont::DemiBold));
    Style::setLook(label, "secondaryText");
    return label;
}

QWidget *popoverTitleBar(const QString &title, QPushButton *cancel, QPushButton *confirm,
                         QWidget *parent) {
    auto *bar = new QWidget(parent);
    // Margins of 12 above and below leave 44 for the 40-high buttons.
    bar->setFixedHeight(68);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 12, 20, 12);
    // A null button is left out, and the title still sits between the two stretches.
    if (cancel) {
        layout->addWidget(cancel);
    }
    layout->addStretch();
    auto *label = new QLabel(title, bar);
    label->setFont(Theme::font(19, QFont::DemiBold));
    Style::setLook(label, "labelText");
    layout->addWidget(label);
    layout->addStretch();
    if (confirm) {
        layout->addWidget(confirm);
    }
    return bar;
}

} // namespace vendara
