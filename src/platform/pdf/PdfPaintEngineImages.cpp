/*
 * Turns pixmaps and images into PDF image objects and paints them into the page content.
 * drawPixmap and drawTiledPixmap convert to QImage and pass it to drawImage or drawDeviceImage.
 * drawDeviceImage maps the unit square to device space and paints an /Im resource, reusing an
 * object already written for the same cache key through m_imagesByKey. imageObject writes the RGB
 * samples as one stream and, only when some pixel is not fully opaque, writes the alpha as a
 * separate gray image referenced by /SMask. The clip is synced before drawing, and each paint sits
 * inside its own q/Q pair.
 */
#include "platform/pdf/PdfPaintEngine.h"

#include "platform/pdf/PdfOperands.h"

#include <QImage>
#include <QPixmap>

#include <cmath>

namespace vendara {

void PdfPaintEngine::drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) {
    if (pixmap.depth() == 1) {
        // A bitmap paints its set bits in the pen's colour.
        QImage bits = pixmap.toImage().convertToFormat(QImage::Format_Mono);
        // Index 0 becomes fully transparent and index 1 takes the pen colour with its alpha, so
        // the ARGB32 copy carries the pen alpha into imageObject's soft mask.
        bits.setColorTable({qRgba(0, 0, 0, 0), m_pen.color().rgba()});
        drawImage(target, bits.convertToFormat(QImage::Format_ARGB32), source);
        return;
    }
    drawImage(target, pixmap.toImage(), source);
}

void PdfPaintEngine::drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                               Qt::ImageConversionFlags) {
    if (image.isNull() || target.isEmpty()) {
        return;
    }
    syncClip();
    const QRect whole = image.rect();
    // The source is rounded outward to whole pixels and cut to the image, so a source lying wholly
    // outside the image draws nothing.
    const QRect part = source.toAlignedRect().intersected(whole);
    if (part.isEmpty()) {
        return;
    }
    // Only an uncropped image keeps its cache key; a cropped copy passes key 0 and is written as a
    // fresh object each time.
    const bool isWhole = part == whole;
    // The source rectangle's edges may fall inside pixels: stretch the kept pixels so that
    // the asked part covers the target.
    const qreal sx = target.width() / source.width();
    const qreal sy = target.height() / source.height();
    // Example: source (0.5, 0, 10, 10) into target (0, 0, 20, 20) gives sx = 2 and part (0, 0, 11,
    // 10), so covered runs from x = -1 to 21 and the half pixels at the edges spill past the
    // target.
    const QRectF covered(target.left() + (part.left() - source.left()) * sx,
                         target.top() + (part.top() - source.top()) * sy, part.width() * sx,
                         part.height() * sy);
    // Unit y = 1 (the image's first row) lands on covered.top() and y = 0 on covered.bottom(),
    // because device y grows downward.
    const QTransform unit(covered.width(), 0, 0, -covered.height(), covered.left(),
                          covered.bottom());
    drawDeviceImage(unit * m_transform, isWhole ? image : image.copy(part),
                    isWhole ? image.cacheKey() : 0);
}

void PdfPaintEngine::drawTiledPixmap(const QRectF &target, const QPixmap &pixmap,
                                     const QPointF &offset) {
    if (pixmap.isNull() || target.isEmpty()) {
        return;
    }
    syncClip();
    push();
    QPainterPath area;
    area.addRect(target);
    appendPath(area, m_transform);
    // The clip to the target cuts the partial tiles at the edges and is undone by the pop after
    // the loop.
    m_content += "W n\n";
    const QImage image = pixmap.toImage();
    const qreal w = pixmap.width(), h = pixmap.height();
    // The tile that covers the target's corner, also for offsets below zero.
    const qreal left = target.left() - std::fmod(std::fmod(offset.x(), w) + w, w);
    const qreal top = target.top() - std::fmod(std::fmod(offset.y(), h) + h, h);
    for (qreal y = top; y < target.bottom(); y += h) {
        for (qreal x = left; x < target.right(); x += w) {
            // Every tile passes the same cache key, so the image object is written once and then
            // only named again.
            drawDeviceImage(QTransform(w, 0, 0, -h, x, y + h) * m_transform, image,
                            image.cacheKey());
        }
    }
    pop();
}

void PdfPaintEngine::drawDeviceImage(const QTransform &unitToDevice, const QImage &image,
                                     qint64 key) {
    // Key 0 means no caching: it is never looked up or stored.
    int number = key ? m_imagesByKey.value(key, -1) : -1;
    if (number < 0) {
        number = imageObject(image);
        if (key) {
            m_imagesByKey.insert(key, number);
        }
    }
    // Image fill alpha is 1 apart from painter opacity, which setAlphas multiplies in; the stroke
    // alpha follows the pen.
    setAlphas(1, m_pen.color().alphaF());
    push();
    // The matrix lives only inside this q/Q pair, so the stream's matrix is back to its earlier
    // value after Do.
    emitMatrix(unitToDevice);
    m_content += "/Im";
    appendPdfNumber(m_content, number);
    m_content += " Do\n";
    pop();
}

int PdfPaintEngine::imageObject(const QImage &source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    QByteArray colors(qsizetype(width) * height * 3, Qt::Uninitialized);
    QByteArray alpha(qsizetype(width) * height, Qt::Uninitialized);
    bool opaque = true;
    char *c = colors.data();
    char *a = alpha.data();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            *c++ = char(qRed(pixel));
            *c++ = char(qGreen(pixel));
            *c++ = char(qBlue(pixel));
            *a++ = char(qAlpha(pixel));
            // One pixel below 255 is enough to need the soft mask.
            opaque = opaque && qAlpha(pixel) == 255;
        }
    }
    QByteArray size = " /Width ";
    appendPdfNumber(size, width);
    size += " /Height ";
    appendPdfNumber(size, height);
    size += " /BitsPerComponent 8";
    int mask = 0;
    if (!opaque) {
        // When the image is opaque, mask stays 0, and the /SMask test below reads 0 as no mask.
        mask = m_file.reserve();
        m_file.writeStream(mask, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size,
                           alpha);
    }
    const int object = m_file.reserve();
    QByteArray dictionary = "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size;
    if (mask) {
        dictionary += " /SMask ";
        appendPdfNumber(dictionary, mask);
        dictionary += " 0 R";
    }
    m_file.writeStream(object, dictionary, colors);
    // Image resource numbers count up per engine, separately from file object numbers;
    // drawDeviceImage names the returned one as /Im followed by that number.
    const int number = m_imageCount++;
    appendPdfResource(m_imageEntries, "Im", number, object);
    return number;
}

} // namespace vendara
