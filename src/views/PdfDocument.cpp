/*
 * Paints onto an in-memory PDF device with one painter, opened in the constructor and ended by
 * finish, which answers the bytes. Pages and drawWidget calls go between the two. The destructor
 * ends the painter only if finish has not.
 */
#include "views/PdfDocument.h"

#include "platform/pdf/PdfPaintDevice.h"
#include "views/PrintedView.h"

#include <QWidget>

namespace vendara {

PdfDocument::PdfDocument(const QSizeF &pageSize) {
    m_device = std::make_unique<PdfPaintDevice>(pageSize);
    m_painter.begin(m_device.get());
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    // Device units per point; for example, a 144 dpi device scales by 2.
    const qreal scale = m_device->resolution() / 72.0;
    m_painter.scale(scale, scale);
}

PdfDocument::~PdfDocument() {
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

void PdfDocument::newPage() {
    m_device->newPage();
}

void PdfDocument::drawWidget(QWidget *widget, const QPointF &origin, qreal scale) {
    // Saved and restored so this widget's translation and scale do not carry over to the next
    // drawing.
    m_painter.save();
    m_painter.translate(origin);
    m_painter.scale(scale, scale);
    if (auto *printed = dynamic_cast<PrintedView *>(widget)) {
        printed->paintPrinted(m_painter);
    } else {
        // Only what the widget paints itself: a window's grey would show on paper.
        widget->render(&m_painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    m_painter.restore();
}

QByteArray PdfDocument::finish() {
    m_painter.end();
    return m_device->takeResult();
}

} // namespace vendara
