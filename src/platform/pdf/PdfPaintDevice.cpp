/*
 * Exposes a PdfPaintEngine as a QPaintDevice so that QPainter can draw pages into it. The device
 * owns the engine and reports the page size in dots at its resolution. It forwards newPage, which
 * is allowed only while painting, and takeResult, which is allowed only after painting ends.
 */
#include "platform/pdf/PdfPaintDevice.h"

#include "platform/pdf/PdfPaintEngine.h"

#include <cmath>
#include <limits>

namespace vendara {

PdfPaintDevice::PdfPaintDevice(const QSizeF &pagePoints, int resolution)
    : m_pagePoints(pagePoints)
    , m_resolution(resolution)
    , m_engine(std::make_unique<PdfPaintEngine>(pagePoints, resolution)) {}

PdfPaintDevice::~PdfPaintDevice() = default;

QPaintEngine *PdfPaintDevice::paintEngine() const {
    return m_engine.get();
}

void PdfPaintDevice::newPage() {
    Q_ASSERT(m_engine->isActive());
    m_engine->newPage();
}

QByteArray PdfPaintDevice::takeResult() {
    Q_ASSERT(!m_engine->isActive());
    return m_engine->takeResult();
}

int PdfPaintDevice::metric(PaintDeviceMetric metric) const {
    // Page points are 1/72 inch, so a width of 595 points at 1200 dots per inch is 595 * 1200 /
    // 72, about 9917 dots.
    const qreal dotsPerPoint = m_resolution / 72.0;
    switch (metric) {
    case PdmWidth:
        return int(std::lround(m_pagePoints.width() * dotsPerPoint));
    case PdmHeight:
        return int(std::lround(m_pagePoints.height() * dotsPerPoint));
    case PdmWidthMM:
        // Millimetres come from points: 595 points is 595 * 25.4 / 72, about 210 mm.
        return int(std::lround(m_pagePoints.width() * 25.4 / 72));
    case PdmHeightMM:
        return int(std::lround(m_pagePoints.height() * 25.4 / 72));
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_resolution;
    // Dots are the device's own unit, so no pixel ratio applies.
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

} // namespace vendara
