#pragma once

#include <QImage>
#include <QSvgRenderer>

#include <list>
#include <mutex>
#include <utility>

class QPainter;

namespace vendara {

// An SVG renderer that draws on screen from a raster made once per size and pixel ratio
// (the last few are kept), so a list that repaints its thumbnails does not redraw their
// vectors each time; PDFs, printers, recordings and turned painters always get the vectors.
class CachedSvgRenderer : public QSvgRenderer {
public:
    static constexpr size_t MaxRasters = 4;
    // A raster larger than this many device pixels is not kept.
    static constexpr qreal MaxRasterPixels = 1024.0 * 1024.0;

    explicit CachedSvgRenderer(const QByteArray &data)
        : QSvgRenderer(data) {}

    void draw(QPainter &painter, const QRectF &target);
    // Whether the painter makes screen pixels (a widget, pixmap or image), not a PDF, print
    // or recording.
    static bool paintsScreenPixels(const QPainter &painter);
    int rasterCount() const;

private:
    bool drawRaster(QPainter &painter, const QRectF &target);
    QImage rasterOf(const QSizeF &pixels);

    mutable std::mutex m_mutex;
    std::list<std::pair<QSizeF, QImage>> m_rasters; // most recently used first
};

} // namespace vendara
