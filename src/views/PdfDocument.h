#pragma once

#include <QByteArray>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <memory>

class QWidget;

namespace vendara {

class PdfPaintDevice;

// A vector PDF written to memory whose painter draws in points, one widget pixel to a point,
// so that widgets laid out for the screen print as they show. Text stays text.
class PdfDocument {
public:
    explicit PdfDocument(const QSizeF &pageSize);
    ~PdfDocument();

    QPainter &painter() { return m_painter; }
    void newPage();
    // `widget` and everything in it, as laid out now, with its top left corner at `origin`,
    // shrunk by `scale` where it is wider than the page. A PrintedView paints itself.
    void drawWidget(QWidget *widget, const QPointF &origin, qreal scale = 1);
    // Ends the document and answers its bytes.
    QByteArray finish();

private:
    std::unique_ptr<PdfPaintDevice> m_device;
    QPainter m_painter;
};

} // namespace vendara
