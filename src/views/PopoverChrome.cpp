#include "PopoverChrome.h"

#include "platform/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

QPushButton *popoverButton(const QString &title, bool prominent) {
    auto *button = new QPushButton(title);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(16, prominent ? QFont::DemiBold : QFont::Normal));
    button->setFixedHeight(40);
    button->setMinimumWidth(96);
    button->setStyleSheet(
        prominent ? QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                   " border-radius: 20px; padding: 0 20px; }"
                                   "QPushButton:pressed { background: %2; }")
                        .arg(Theme::tint().name(), Theme::tintDark().name())
                  : QStringLiteral("QPushButton { color: %1; background: white;"
                                   " border: 1px solid rgb(151, 151, 151); border-radius: 20px;"
                                   " padding: 0 20px; }"
                                   "QPushButton:pressed { background: %2; }")
                        .arg(Theme::label().name(), Theme::selection().name()));
    return button;
}

QLabel *popoverCaption(const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(12, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryLabel().name()));
    return label;
}

QWidget *popoverTitleBar(const QString &title, QPushButton *cancel, QPushButton *confirm,
                         QWidget *parent) {
    auto *bar = new QWidget(parent);
    bar->setFixedHeight(68);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 12, 20, 12);
    if (cancel) {
        layout->addWidget(cancel);
    }
    layout->addStretch();
    auto *label = new QLabel(title, bar);
    label->setFont(Theme::font(19, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    layout->addWidget(label);
    layout->addStretch();
    if (confirm) {
        layout->addWidget(confirm);
    }
    return bar;
}

} // namespace vendara
