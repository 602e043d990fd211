#pragma once

#include "platform/Theme.h"

#include <QLabel>

namespace vendara::MessagingStyle {

// A label in the app's type at `pixelSize`, in `color`.
inline QLabel *label(int pixelSize, QFont::Weight weight, const QColor &color,
                     QWidget *parent = nullptr) {
    auto *text = new QLabel(parent);
    text->setFont(Theme::font(pixelSize, weight));
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return text;
}

// A small spaced capital caption over a value ("DIAGNOSIS"); the text keeps its own case.
inline QLabel *caption(QWidget *parent = nullptr) {
    QLabel *caption = label(11, QFont::DemiBold, Theme::secondaryLabel(), parent);
    QFont font = caption->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    font.setCapitalization(QFont::AllUppercase);
    caption->setFont(font);
    return caption;
}

// The grey behind conversations.
inline QColor conversationBackground() {
    return QColor(0xee, 0xf1, 0xf4);
}

} // namespace vendara::MessagingStyle
