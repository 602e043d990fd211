/*
 * A widget that shows one image scaled into its rectangle by a content mode, optionally clipped to
 * rounded corners. Setters store the state and schedule a repaint. paintEvent computes the target
 * rectangle through imageRect on every paint, so a resize needs no extra handling.
 */
#include "ImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace vendara {

ImageView::ImageView(QWidget *parent)
    : QWidget(parent) {}

ImageView::ImageView(const Image &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image) {}

void ImageView::setImage(const Image &image) {
    m_image = image;
    // The size hint follows the image, so the layout is told to ask for it again.
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    m_mode = mode;
    update();
}

QSize ImageView::sizeHint() const {
    // Asks for the image's own size, and for nothing when there is no image.
    return m_image.isNull() ? QSize(0, 0) : m_image.size().toSize();
}

QRectF ImageView::imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode) {
    // With no image size there is no aspect to keep, so the image fills the bounds.
    if (imageSize.isEmpty()) {
        return bounds;
    }
    QSizeF size = imageSize;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::AspectFit:
        size.scale(bounds.size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::AspectFill:
        // Scales up to cover the bounds and lets the clip in paintEvent cut the excess: 200×100 in
        // 100×100 stays 200×100, centred from x = -50.
        size.scale(bounds.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case ContentMode::Center:
        break;
    }
    QRectF rect(QPointF(0, 0), size);
    rect.moveCenter(bounds.center());
    return rect;
}

void ImageView::setCornerRadius(qreal radius) {
    if (m_cornerRadius != radius) {
        m_cornerRadius = radius;
        update();
    }
}

void ImageView::paintEvent(QPaintEvent *) {
    if (m_image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(rect());
    }
    m_image.draw(painter, imageRect(m_image.size(), rect(), m_mode));
}

} // namespace vendara
