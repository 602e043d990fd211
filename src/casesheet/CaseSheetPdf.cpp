#include "CaseSheetPdf.h"

#include "views/PdfDocument.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace vendara {

namespace {

using namespace CaseSheetPrint;

bool hasHeader(int section) {
    return section != SignatureSection;
}

bool hasFooter(int section) {
    return section != PrescriptionSection && section != SignatureSection;
}

} // namespace

namespace {

// One thing a section prints: a widget, or its footer rule when there is no widget.
struct Element {
    QWidget *widget = nullptr;
    qreal height = 0;
};

// What a section prints, in order, as the source hands it over now.
std::vector<Element> sectionElements(CaseSheetPdfSource &source, int section) {
    std::vector<Element> elements;
    const int rows = source.rowCount(section);
    if (rows <= 0) {
        return elements;
    }
    if (hasHeader(section)) {
        if (QWidget *header = source.headerView(section)) {
            elements.push_back({header, qreal(header->height())});
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (QWidget *view = source.rowView(section, row)) {
            elements.push_back({view, qreal(view->height())});
        }
    }
    if (hasFooter(section)) {
        elements.push_back({nullptr, FooterHeight});
    }
    return elements;
}

} // namespace

CaseSheetSectionMeasure measureCaseSheetSection(CaseSheetPdfSource &source, int section) {
    CaseSheetSectionMeasure measure;
    const std::vector<Element> elements = sectionElements(source, section);
    for (const Element &element : elements) {
        measure.elements.push_back(element.height);
    }
    return measure;
}

QByteArray createPaginatedCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                       CaseSheetPagePlan *planOut) {
    CaseSheetPageInput input;
    input.pageHeight = page.size.height();
    input.tableHeight = page.tableHeight;
    input.letterheadHeight = page.letterhead ? page.letterhead->height() : 0;
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        input.sections[s] = measureCaseSheetSection(source, s);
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
    const auto turnTo = [&](int target) {
        // A page left empty by the prescription's own page is still a page.
        while (currentPage < target) {
            document.newPage();
            ++currentPage;
        }
    };
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        turnTo(plan.sections[s].page);
        const std::vector<Element> elements = sectionElements(source, s);
        const std::vector<CaseSheetPlace> &places = plan.elements[s];
        // Asked again, the source hands over the rows it measured; anything more has no place.
        const size_t count = std::min(elements.size(), places.size());
        for (size_t i = 0; i < count; ++i) {
            turnTo(places[i].page);
            const QPointF origin(Margin, places[i].top);
            if (elements[i].widget) {
                document.drawWidget(elements[i].widget, origin);
            } else {
                painter.fillRect(
                    QRectF(origin.x(), origin.y() + FooterRuleTop, width, FooterRuleHeight),
                    QColor::fromRgbF(0.9450980392156862, 0.9450980392156862, 0.9450980392156862));
            }
        }
    }
    turnTo(plan.pageCount - 1);
    return document.finish();
}

QByteArray createSinglePagePdf(QWidget *view) {
    PdfDocument document(view->size());
    document.drawWidget(view, QPointF(0, 0));
    return document.finish();
}

qreal rowPageScale(qreal rowsHeight, qreal room) {
    if (rowsHeight <= room || rowsHeight <= 0) {
        return 1;
    }
    return std::max<qreal>(room, 0) / rowsHeight;
}

QByteArray createRowPagesPdf(const RowPagesPdf &document, std::vector<qreal> *scales) {
    if (scales) {
        scales->clear();
    }
    PdfDocument pdf(document.pageSize);
    const qreal pageWidth = document.pageSize.width();
    const size_t pageCount = std::max<size_t>(document.pages.size(), 1);
    for (size_t page = 0; page < pageCount; ++page) {
        if (page > 0) {
            pdf.newPage();
        }
        qreal top = 0;
        if (page == 0) {
            if (!document.logo.isNull()) {
                const QSizeF logo = document.logo.size();
                document.logo.draw(pdf.painter(),
                                   QRectF(QPointF((pageWidth - logo.width()) / 2,
                                                  (document.logoBandHeight - logo.height()) / 2),
                                          logo));
            }
            top = document.logoBandHeight;
        }
        if (page >= document.pages.size()) {
            break;
        }
        const std::vector<QWidget *> &rows = document.pages[page];
        qreal height = 0;
        for (const QWidget *row : rows) {
            height += row ? row->height() : 0;
        }
        const qreal scale = rowPageScale(height, document.pageSize.height() - top);
        if (scales) {
            scales->push_back(scale);
        }
        for (QWidget *row : rows) {
            if (!row) {
                continue;
            }
            // Unscaled rows start at the left edge; scaled ones are centred across.
            const qreal x = (pageWidth - row->width() * scale) / 2;
            pdf.drawWidget(row, QPointF(scale < 1 ? std::max<qreal>(x, 0) : 0, top), scale);
            top += row->height() * scale;
        }
    }
    return pdf.finish();
}

} // namespace vendara
