/*
 * Paints an Image into the rectangle that imageRect() chooses for the content mode, optionally
 * with rounded corners. On a raster painter with a uniform positive scale, the corners are cut by
 * drawing into an offscreen image and masking it with a cached alpha mask. Other painters use a
 * rounded clip path. setImage also updates geometry, because sizeHint follows the image.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/CachedSvgRenderer.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace vendara {

namespace {
// The rounded corners as an alpha mask, made once per size and radius in device pixels: on
// screen a rounded picture is cut with plain image copies instead of an anti-aliased clip
// path on every paint.
QImage cornerMask(const QSize &pixels, qreal radius) {
    static QHash<QString, QImage> masks;
    // The key holds device pixels and radius, so one widget on screens with different ratios gets
    // separate masks.
    const QString key =
        QStringLiteral("%1x%2r%3").arg(pixels.width()).arg(pixels.height()).arg(radius);
    const auto kept = masks.constFind(key);
    if (kept != masks.constEnd()) {
        return *kept;
    }
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius, radius);
    painter.end();
    // The cache is emptied whole once it holds more than 32 masks, which bounds memory without
    // tracking use.
    if (masks.size() > 32) {
        masks.clear();
    }
    masks.insert(key, mask);
    return mask;
}
} // namespace

ImageView::ImageView(QWidget *parent)
    : QWidget(parent) {}

ImageView::ImageView(const Image &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image) {}

void ImageView::setImage(const Image &image) {
    m_image = image;
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    m_mode = mode;
    update();
}

QSize ImageView::sizeHint() const {
    return m_image.isNull() ? QSize(0, 0) : m_image.size().toSize();
}

QRectF ImageView::imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode) {
    // An image with no area fills the bounds, as ScaleToFill would.
    if (imageSize.isEmpty()) {
        return bounds;
    }
    QSizeF size = imageSize;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::AspectFit:
        // Fit scales 200x100 into 100x100 as 100x50, centred 25 px from top and bottom. Fill gives
        // 200x100, which overflows sideways and is cut by the clip or the offscreen image.
        size.scale(bounds.size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::AspectFill:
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
    const QTransform toDevice = painter.deviceTransform();
    if (m_cornerRadius > 0 && CachedSvgRenderer::paintsScreenPixels(painter) &&
        toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
        qFuzzyCompare(toDevice.m11(), toDevice.m22())) {
        const qreal ratio = toDevice.m11();
        QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter cut(&picture);
        cut.setRenderHint(QPainter::Antialiasing);
        cut.setRenderHint(QPainter::SmoothPixmapTransform);
        m_image.draw(cut, imageRect(m_image.size(), rect(), m_mode));
        // DestinationIn keeps the picture only where the mask is opaque, so everything outside the
        // rounded shape turns transparent.
        cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QImage mask =
            cornerMask(picture.size(), qMin(m_cornerRadius, qMin(width(), height()) / 2.0) * ratio);
        mask.setDevicePixelRatio(ratio);
        cut.drawImage(QPointF(0, 0), mask);
        cut.end();
        painter.drawImage(QPointF(0, 0), picture);
        return;
    }
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    } else {
        // Even without rounding, the clip keeps AspectFill and Center overflow inside the widget.
        painter.setClipRect(rect());
    }
    m_image.draw(painter, imageRect(m_image.size(), rect(), m_mode));
}

} // namespace vendara
