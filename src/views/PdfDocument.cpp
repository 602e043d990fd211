#include "PdfDocument.h"

#include "PrintedView.h"
#include "platform/PdfSubsetFontNames.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QWidget>

namespace vendara {

PdfDocument::PdfDocument(const QSizeF &pageSize) {
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setPageSize(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    // No document information.
    m_writer->setCreator(QString());
    m_painter.begin(m_writer.get());
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = m_writer->resolution() / 72.0;
    m_painter.scale(scale, scale);
}

PdfDocument::~PdfDocument() {
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

void PdfDocument::newPage() {
    m_writer->newPage();
}

void PdfDocument::drawWidget(QWidget *widget, const QPointF &origin, qreal scale) {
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
    m_writer.reset();
    m_buffer.close();
    return tagSubsetFontNames(m_bytes);
}

} // namespace vendara
