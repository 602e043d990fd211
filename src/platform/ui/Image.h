#pragma once

#include <QIcon>
#include <QImage>
#include <QSizeF>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace vendara {

// A picture that draws sharp at any size and pixel ratio: vector (SVG) or raster.
// Copies share the picture. A default-constructed Image is null.
class Image {
public:
    Image() = default;
    static Image fromSvg(const QByteArray &data);
    static Image fromImage(const QImage &image);

    bool isNull() const { return !m_svg && m_raster.isNull(); }
    // Natural size in device-independent pixels.
    QSizeF size() const;

    void draw(QPainter &painter, const QRectF &target) const;
    QPixmap pixmap(const QSize &size, qreal devicePixelRatio = 1.0) const;
    QIcon icon() const;

private:
    std::shared_ptr<QSvgRenderer> m_svg;
    QImage m_raster;
};

} // namespace vendara
