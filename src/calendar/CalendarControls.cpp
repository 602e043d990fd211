#include "CalendarControls.h"

#include "platform/Theme.h"

#include <QLabel>
#include <QPushButton>

namespace vendara {

QPushButton *pagingButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(15, QFont::DemiBold));
    button->setFixedHeight(36);
    button->setMinimumWidth(112);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                         "border-radius: 18px; padding: 0 16px; }"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(Theme::tint().name(),
                                   QColor(0x0b, 0x7a, 0x86, 28).name(QColor::HexArgb),
                                   QColor(0x0b, 0x7a, 0x86, 56).name(QColor::HexArgb)));
    return button;
}

QLabel *pagingTitleLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFont(Theme::font(22, QFont::DemiBold));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(220);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    return label;
}

} // namespace vendara
