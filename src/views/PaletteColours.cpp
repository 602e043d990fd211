#include "views/PaletteColours.h"

#include <QLabel>

namespace vendara {

QLabel *makePaletteLabel(QWidget *parent, int pixelSize, bool bold, const QColor &colour) {
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void fillPaletteBackground(QWidget *widget, const QColor &colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    // Setting a palette walks every child: a reused cell configured for each of hundreds of
    // rows would pay that for nothing.
    if (widget->testAttribute(Qt::WA_SetPalette) && palette == widget->palette()) {
        return;
    }
    widget->setPalette(palette);
}

} // namespace vendara
