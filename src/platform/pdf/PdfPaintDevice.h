#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSizeF>

#include <memory>

namespace vendara {

class PdfPaintEngine;

// Pages of one size, in points, painted into a PDF file in memory. Coordinates are dots of
// `resolution` per inch from the top left corner of the page.
class PdfPaintDevice : public QPaintDevice {
public:
    explicit PdfPaintDevice(const QSizeF &pagePoints, int resolution = 1200);
    ~PdfPaintDevice() override;

    int resolution() const { return m_resolution; }
    QPaintEngine *paintEngine() const override;
    // Ends the page and starts the next; only while a painter is active on the device.
    void newPage();
    // The file, after the painter has ended.
    QByteArray takeResult();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_pagePoints;
    int m_resolution;
    std::unique_ptr<PdfPaintEngine> m_engine;
};

} // namespace vendara
