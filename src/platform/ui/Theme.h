#pragma once

#include <QColor>
#include <QFont>

namespace vendara::Theme {

// The app's colours and type, in one place so that screens agree: painting code reads them
// here, and the style sheet (Style, resources/style/vendara.qss) names them as @tint, @label...
inline QColor tint() {
    return QColor(0x0b, 0x7a, 0x86);
}
inline QColor tintDark() {
    return QColor(0x07, 0x5a, 0x64);
}
inline QColor label() {
    return QColor(0x1c, 0x1c, 0x1e);
}
inline QColor secondaryLabel() {
    return QColor(0x6c, 0x6c, 0x70);
}
inline QColor placeholder() {
    return QColor(0x9a, 0x9a, 0xa0);
}
inline QColor separator() {
    return QColor(0xd8, 0xd8, 0xdc);
}
inline QColor groupedBackground() {
    return QColor(0xf2, 0xf3, 0xf7);
}
inline QColor barBackground() {
    return QColor(0xfb, 0xfb, 0xfd);
}
inline QColor destructive() {
    return QColor(0xe5, 0x39, 0x35);
}
inline QColor selection() {
    return QColor(0xe4, 0xe6, 0xeb);
}
// The grey behind conversations.
inline QColor conversationBackground() {
    return QColor(0xee, 0xf1, 0xf4);
}

// A font of `pixelSize` in the app's family.
inline QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace vendara::Theme
