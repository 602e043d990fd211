/*
 * Draws the case sheet into PDF documents from a CaseSheetPdfSource. A single element walk turns a
 * section into its header, rows and footer rule. Measuring records only the heights that walk
 * yields; drawing repeats it and pairs the nth element with the nth place in the plan, so the
 * source must hand over the same rows in the same order both times. The paginated sheet gets its
 * pages from planCaseSheetPages fed with those measures, while the single-page sheet stacks every
 * element on page 0. A separate path draws rows the caller has put on pages, scaling a page's rows
 * down when they do not fit.
 */
#include "casesheet/CaseSheetPdf.h"

#include "views/PdfDocument.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace vendara {

namespace {

using namespace CaseSheetPrint;

// The signature section has no header row; every other section asks the source for one.
bool hasHeader(int section) {
    return section != SignatureSection;
}

// The prescription and signature sections end without the grey footer rule.
bool hasFooter(int section) {
    return section != PrescriptionSection && section != SignatureSection;
}

} // namespace

namespace {

// Hands what a section prints to `element`, in order, as the source hands it over now: a
// widget with its height, or nullptr and the footer's height for the footer rule. A widget
// may be handed over again for the next element (a source reusing one cell for many rows),
// so it is used before the next is asked for.
template <typename Element>
void forEachElement(CaseSheetPdfSource &source, int section, Element element) {
    const int rows = source.rowCount(section);
    // A section without rows yields nothing, not even its header or footer, so it takes no room.
    if (rows <= 0) {
        return;
    }
    if (hasHeader(section)) {
        // A null header or row view is skipped and adds no element, in measuring and drawing
        // alike.
        if (QWidget *header = source.headerView(section)) {
            element(header, qreal(header->height()));
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (QWidget *view = source.rowView(section, row)) {
            element(view, qreal(view->height()));
        }
    }
    if (hasFooter(section)) {
        // The footer has no widget: nullptr tells the drawing to paint the rule, and FooterHeight
        // is the room it takes.
        element(nullptr, FooterHeight);
    }
}

void drawLogo(PdfDocument &document, const Image &logo, qreal pageWidth) {
    if (logo.isNull()) {
        return;
    }
    const QSizeF size = logo.size();
    // Centred both ways in the logo band at its own size: a 120 by 40 logo on a 390-wide page sits
    // at (135, 10).
    logo.draw(document.painter(),
              QRectF(QPointF((pageWidth - size.width()) / 2, (LogoBandHeight - size.height()) / 2),
                     size));
}

// Draws the sheet's logo band, letterhead and sections where `plan` puts them, asking the
// source for every element again.
void drawCaseSheet(PdfDocument &document, CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                   const CaseSheetPagePlan &plan) {
    QPainter &painter = document.painter();
    drawLogo(document, page.logo, page.size.width());
    if (page.letterhead) {
        // The letterhead sits under the logo band at the side margin, on page 0 only.
        document.drawWidget(page.letterhead, QPointF(Margin, LogoBandHeight));
    }
    // The footer rule spans the print width between the two margins.
    const qreal width = page.size.width() - 2 * Margin;
    int currentPage = 0;
    // Pages only go forward: a target at or before the current page does nothing, which suffices
    // because the plan's pages never decrease from one place to the next.
    const auto turnTo = [&](int target) {
        // A page left empty by the prescription's own page is still a page.
        while (currentPage < target) {
            document.newPage();
            ++currentPage;
        }
    };
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        turnTo(plan.sections[s].page);
        const std::vector<CaseSheetPlace> &places = plan.elements[s];
        // i counts the elements drawn in this section and indexes the plan's places in the order
        // they were measured.
        size_t i = 0;
        forEachElement(source, s, [&](QWidget *widget, qreal) {
            // Asked again, the source hands over the rows it measured; anything more has no
            // place.
            if (i >= places.size()) {
                return;
            }
            turnTo(places[i].page);
            const QPointF origin(Margin, places[i].top);
            ++i;
            if (widget) {
                document.drawWidget(widget, origin);
            } else {
                // The footer rule: 4 high, 8 below the footer's top, in a light grey.
                painter.fillRect(
                    QRectF(origin.x(), origin.y() + FooterRuleTop, width, FooterRuleHeight),
                    QColor::fromRgbF(0.9450980392156862, 0.9450980392156862, 0.9450980392156862));
            }
        });
    }
    // Pages the plan counts after the last drawn element are still added, so the document has
    // plan.pageCount pages.
    turnTo(plan.pageCount - 1);
}

} // namespace

CaseSheetSectionMeasure measureCaseSheetSection(CaseSheetPdfSource &source, int section) {
    CaseSheetSectionMeasure measure;
    // Only heights are kept, since the source may hand the same widget over again for a later row.
    forEachElement(source, section,
                   [&](QWidget *, qreal height) { measure.elements.push_back(height); });
    return measure;
}

CaseSheetSections measureCaseSheetSections(CaseSheetPdfSource &source) {
    CaseSheetSections sections;
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        sections[s] = measureCaseSheetSection(source, s);
    }
    return sections;
}

QByteArray createPaginatedCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                       CaseSheetPagePlan *planOut) {
    // Measures first and then draws, so the source is asked for each row twice.
    return createPaginatedCaseSheetPdf(source, page, measureCaseSheetSections(source), planOut);
}

QByteArray createPaginatedCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                       const CaseSheetSections &sections,
                                       CaseSheetPagePlan *planOut) {
    CaseSheetPageInput input;
    input.pageHeight = page.size.height();
    input.tableHeight = page.tableHeight;
    // Without a letterhead, page 1's content starts straight under the logo band.
    input.letterheadHeight = page.letterhead ? page.letterhead->height() : 0;
    input.sections = sections;
    const CaseSheetPagePlan plan = planCaseSheetPages(input);
    if (planOut) {
        *planOut = plan;
    }
    PdfDocument document(page.size);
    drawCaseSheet(document, source, page, plan);
    return document.finish();
}

QByteArray createSinglePageCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                        const CaseSheetSections &sections) {
    CaseSheetPagePlan plan;
    // Everything goes on page 0, each element right under the last, with negative heights taking
    // no room as in CaseSheetSectionMeasure::height; the page size is used as given, so the caller
    // must make it tall enough.
    qreal top = LogoBandHeight + (page.letterhead ? page.letterhead->height() : 0);
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        plan.sections[s] = {0, top};
        for (const qreal height : sections[s].elements) {
            plan.elements[s].push_back({0, top});
            top += std::max<qreal>(0, height);
        }
    }
    PdfDocument document(page.size);
    drawCaseSheet(document, source, page, plan);
    return document.finish();
}

QByteArray createSinglePagePdf(QWidget *view) {
    PdfDocument document(view->size());
    document.drawWidget(view, QPointF(0, 0));
    return document.finish();
}

qreal rowPageScale(qreal rowsHeight, qreal room) {
    // Rows that fit, or have no height, stay unscaled; otherwise the scale is the room over the
    // height, and zero when there is no room: 900 of rows in 740 of room gives about 0.82.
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
    // At least one page is made, so a document without pages still gets page 1 with its logo.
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
        // Past the caller's pages, which happens only when there are none, the loop stops after
        // the logo and adds no scale.
        if (page >= document.pages.size()) {
            break;
        }
        const std::vector<QWidget *> &rows = document.pages[page];
        qreal height = 0;
        for (const QWidget *row : rows) {
            // Null rows add no height here and are skipped when drawing.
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
            // A 600-wide row on a 600-wide page at scale 0.8 is 480 wide and starts at x 60; a
            // negative centring offset is clamped to 0.
            pdf.drawWidget(row, QPointF(scale < 1 ? std::max<qreal>(x, 0) : 0, top), scale);
            // Each top advances by the scaled height, so a page's rows together take no more than
            // its room.
            top += row->height() * scale;
        }
    }
    return pdf.finish();
}

} // namespace vendara
