/*
 * Wraps either a shared CachedSvgRenderer or a QImage behind one draw() call, and builds pixmaps
 * and icons from it. The icon engine keeps a copy of the Image and paints it at the size and scale
 * Qt asks for, at half opacity when disabled. An SVG that fails to parse gives a null Image. A
 * null Image draws nothing and gives an empty icon.
 */
#include "platform/ui/Image.h"

#include "platform/ui/CachedSvgRenderer.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace vendara {

namespace {
// Icons drawn from the picture at the size asked, so they stay sharp on HiDPI screens.
class ImageIconEngine : public QIconEngine {
public:
    explicit ImageIconEngine(Image image)
        : m_image(std::move(image)) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        if (mode == QIcon::Disabled) {
            painter->setOpacity(0.5);
        }
        m_image.draw(*painter, rect);
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap = m_image.pixmap(size, scale);
        if (mode == QIcon::Disabled) {
            // Opacity only affects painting, so the finished pixmap is redrawn at 0.5 into a
            // transparent copy with the same pixel ratio.
            QPixmap faded(pixmap.size());
            faded.setDevicePixelRatio(pixmap.devicePixelRatio());
            faded.fill(Qt::transparent);
            QPainter painter(&faded);
            painter.setOpacity(0.5);
            painter.drawPixmap(0, 0, pixmap);
            return faded;
        }
        return pixmap;
    }
    QIconEngine *clone() const override { return new ImageIconEngine(m_image); }

private:
    Image m_image;
};
} // namespace

Image Image::fromSvg(const QByteArray &data) {
    // On screen drawn from kept rasters, in PDFs and print as vectors.
    auto renderer = std::make_shared<CachedSvgRenderer>(data);
    if (!renderer->isValid()) {
        return {};
    }
    Image image;
    image.m_svg = std::move(renderer);
    return image;
}

Image Image::fromImage(const QImage &raster) {
    Image image;
    image.m_raster = raster;
    return image;
}

QSizeF Image::size() const {
    if (m_svg) {
        // An SVG's natural size is its view box.
        return m_svg->viewBoxF().size();
    }
    // A raster's size is in device pixels. Dividing by its ratio gives the logical size: 200x100
    // at ratio 2 is 100x50.
    return QSizeF(m_raster.size()) / m_raster.devicePixelRatio();
}

void Image::draw(QPainter &painter, const QRectF &target) const {
    if (m_svg) {
        // Every vector Image is made by fromSvg.
        static_cast<CachedSvgRenderer *>(m_svg.get())->draw(painter, target);
    } else if (!m_raster.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_raster);
        painter.restore();
    }
}

QPixmap Image::pixmap(const QSize &size, qreal devicePixelRatio) const {
    // The pixmap holds size times ratio physical pixels but paints at `size` logical pixels: 24x24
    // at ratio 3 stores 72x72 pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon Image::icon() const {
    if (isNull()) {
        return {};
    }
    return QIcon(new ImageIconEngine(*this));
}

} // namespace vendara
