#include "CaseSheetPdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

#include <memory>

namespace vendara {

namespace {

using namespace CaseSheetPrint;

bool hasHeader(int section) {
    return section != SignatureSection;
}

bool hasFooter(int section) {
    return section != PrescriptionSection && section != SignatureSection;
}

// A PDF writer on a buffer whose painter draws in points, one widget pixel to a point.
class PdfDocument {
public:
    explicit PdfDocument(const QSizeF &pageSize) {
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setPageSize(
            QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        // No document information.
        m_writer->setCreator(QString());
        m_painter.begin(m_writer.get());
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        const qreal scale = m_writer->resolution() / 72.0;
        m_painter.scale(scale, scale);
    }

    QPainter &painter() { return m_painter; }

    void newPage() { m_writer->newPage(); }

    void drawWidget(QWidget *widget, const QPointF &origin) {
        m_painter.save();
        m_painter.translate(origin);
        // Only what the widget paints itself: a window's grey would show on paper.
        widget->render(&m_painter, QPoint(), QRegion(), QWidget::DrawChildren);
        m_painter.restore();
    }

    QByteArray finish() {
        m_painter.end();
        m_writer.reset();
        m_buffer.close();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};

} // namespace

qreal measureCaseSheetSection(CaseSheetPdfSource &source, int section) {
    const int rows = source.rowCount(section);
    if (rows <= 0) {
        return 0;
    }
    qreal height = 0;
    if (hasHeader(section)) {
        if (QWidget *header = source.headerView(section)) {
            height += header->height();
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (QWidget *view = source.rowView(section, row)) {
            height += view->height();
        }
    }
    if (hasFooter(section)) {
        height += FooterHeight;
    }
    return height;
}

QByteArray createPaginatedCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                       CaseSheetPagePlan *planOut) {
    CaseSheetPageInput input;
    input.pageHeight = page.size.height();
    input.tableHeight = page.tableHeight;
    input.letterheadHeight = page.letterhead ? page.letterhead->height() : 0;
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        input.sectionHeights[s] = measureCaseSheetSection(source, s);
    }
    const CaseSheetPagePlan plan = planCaseSheetPages(input);
    if (planOut) {
        *planOut = plan;
    }

    PdfDocument document(page.size);
    QPainter &painter = document.painter();
    if (!page.logo.isNull()) {
        const QSizeF logo = page.logo.size();
        page.logo.draw(painter, QRectF(QPointF((page.size.width() - logo.width()) / 2,
                                               (LogoBandHeight - logo.height()) / 2),
                                       logo));
    }
    if (page.letterhead) {
        document.drawWidget(page.letterhead, QPointF(Margin, LogoBandHeight));
    }

    const qreal width = page.size.width() - 2 * Margin;
    int currentPage = 0;
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        // A page left empty by the prescription's own page is still a page.
        while (currentPage < plan.sectionPage[s]) {
            document.newPage();
            ++currentPage;
        }
        const int rows = source.rowCount(s);
        if (rows <= 0) {
            continue;
        }
        QPointF origin(Margin, plan.sectionTop[s]);
        if (hasHeader(s)) {
            if (QWidget *header = source.headerView(s)) {
                document.drawWidget(header, origin);
                origin.ry() += header->height();
            }
        }
        for (int row = 0; row < rows; ++row) {
            if (QWidget *view = source.rowView(s, row)) {
                document.drawWidget(view, origin);
                origin.ry() += view->height();
            }
        }
        if (hasFooter(s)) {
            painter.fillRect(
                QRectF(origin.x(), origin.y() + FooterRuleTop, width, FooterRuleHeight),
                QColor::fromRgbF(0.9450980392156862, 0.9450980392156862, 0.9450980392156862));
        }
    }
    return document.finish();
}

QByteArray createSinglePagePdf(QWidget *view) {
    PdfDocument document(view->size());
    document.drawWidget(view, QPointF(0, 0));
    return document.finish();
}

} // namespace vendara
