/*
 * Draws an SVG either as vectors or from a cached image rendered once per device-pixel size.
 * draw() tries drawRaster() first, which checks the painter and its transform and asks rasterOf()
 * for an image. rasterOf() searches the list under the mutex, renders the image on a miss and
 * drops the oldest entry beyond MaxRasters. Anything drawRaster refuses falls back to
 * QSvgRenderer::render.
 */
#include "platform/ui/CachedSvgRenderer.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace vendara {

bool CachedSvgRenderer::paintsScreenPixels(const QPainter &painter) {
    // The engine, not painter.device(), tells: a widget rendered into a PDF still names the
    // widget as its device.
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster;
}

void CachedSvgRenderer::draw(QPainter &painter, const QRectF &target) {
    if (!drawRaster(painter, target)) {
        render(&painter, target);
    }
}

int CachedSvgRenderer::rasterCount() const {
    const std::lock_guard lock(m_mutex);
    return int(m_rasters.size());
}

bool CachedSvgRenderer::drawRaster(QPainter &painter, const QRectF &target) {
    if (!paintsScreenPixels(painter)) {
        return false;
    }
    // The device transform holds the pixel ratio: the raster is made in device pixels.
    const QTransform transform = painter.deviceTransform();
    // Rotation, shear or projection cannot be done as a scaled image copy, so those painters get
    // vectors.
    if (transform.type() > QTransform::TxScale) {
        return false;
    }
    // Target size in device pixels: a 40x30 target at ratio 2 needs an 80x60 raster, and qAbs
    // keeps mirrored scales positive.
    const QSizeF pixels(target.width() * qAbs(transform.m11()),
                        target.height() * qAbs(transform.m22()));
    if (pixels.isEmpty() || pixels.width() * pixels.height() > MaxRasterPixels) {
        return false;
    }
    QImage raster = rasterOf(pixels);
    const QPointF corner = transform.map(target.topLeft());
    const auto whole = [](qreal v) { return qAbs(v - qRound(v)) < 0.01; };
    // The plain copy needs a uniform positive scale, a whole-pixel size and a corner on the grid.
    // Anything else resamples the raster into the target.
    if (qFuzzyCompare(qAbs(transform.m11()), qAbs(transform.m22())) && transform.m11() > 0 &&
        transform.m22() > 0 && whole(pixels.width()) && whole(pixels.height()) &&
        whole(corner.x()) && whole(corner.y())) {
        // On the pixel grid: a plain copy, no resampling.
        raster.setDevicePixelRatio(transform.m11());
        painter.drawImage(target.topLeft(), raster);
        return true;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, raster, QRectF(QPointF(0, 0), pixels));
    painter.restore();
    return true;
}

QImage CachedSvgRenderer::rasterOf(const QSizeF &pixels) {
    const std::lock_guard lock(m_mutex);
    for (auto kept = m_rasters.begin(); kept != m_rasters.end(); ++kept) {
        if (qAbs(kept->first.width() - pixels.width()) < 0.01 &&
            qAbs(kept->first.height() - pixels.height()) < 0.01) {
            // A match within 0.01 pixel absorbs float noise in the scaled size. The hit moves to
            // the front, so the eviction below drops the least recently used entry.
            m_rasters.splice(m_rasters.begin(), m_rasters, kept);
            return m_rasters.front().second;
        }
    }
    // A fractional size rounds up: 80.4x60 gives an 81x60 image, rendered into the exact 80.4x60
    // rectangle.
    QImage raster(int(std::ceil(pixels.width())), int(std::ceil(pixels.height())),
                  QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::transparent);
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing);
    render(&painter, QRectF(QPointF(0, 0), pixels));
    painter.end();
    m_rasters.emplace_front(pixels, raster);
    if (m_rasters.size() > MaxRasters) {
        m_rasters.pop_back();
    }
    return raster;
}

} // namespace vendara
