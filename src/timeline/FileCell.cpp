/*
 * Builds a file card with an aspect-fit image above a centred semi-bold label, and draws a rounded
 * edge over the base cell's painting.
 */
#include "timeline/FileCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vendara {

FileCell::FileCell()
    : image(new ImageView(this))
    , name(new QLabel(this)) {
    setBackgroundColor(Qt::white);
    setViewTag(image, 1);
    image->setContentMode(ImageView::ContentMode::AspectFit);
    name->setFont(Theme::font(14, QFont::DemiBold));
    name->setAlignment(Qt::AlignCenter);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, Theme::label());
    name->setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    // Stretch 1 gives the image all spare height, while the name keeps its natural height.
    layout->addWidget(image, 1);
    layout->addWidget(name);
}

void FileCell::paintEvent(QPaintEvent *event) {
    CollectionViewCell::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::separator(), 1));
    painter.setBrush(Qt::NoBrush);
    // The rectangle is inset by half a pixel so the 1-pixel pen lies on pixel centres and stays
    // inside the card.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace vendara
