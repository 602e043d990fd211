#pragma once

#include "casesheet/CaseSheetPagination.h"

#include "platform/ui/Image.h"

#include <QByteArray>
#include <QSizeF>

class QWidget;

namespace vendara {

// What the paginated case sheet is drawn from: the case sheet's own on-screen rows, laid out
// at the print width (the page width less twice CaseSheetPrint::Margin), so the printed
// sheet is what the doctor saw. Widgets are drawn as they are laid out at the time they are
// handed over (a widget that was never shown must be laid out first) and are not owned.
class CaseSheetPdfSource {
public:
    virtual ~CaseSheetPdfSource() = default;
    virtual int rowCount(int section) = 0;
    // The section's header row; asked for sections with rows, never for the signature.
    virtual QWidget *headerView(int section) = 0;
    // The content view of a row, ready to draw (scrolled into the table if need be); nullptr
    // when the row has no cell, which then takes no room. Asked twice per printed document:
    // once to measure, once to draw; it is drawn before the next row is asked for, so one
    // widget may serve many rows.
    virtual QWidget *rowView(int section, int row) = 0;
};

struct CaseSheetPdfPage {
    QSizeF size;                   // the screen's size, in points
    qreal tableHeight = 0;         // the table's whole content height in its print layout
    QWidget *letterhead = nullptr; // the letterhead block under the logo band on page 1
    Image logo;                    // centred, unscaled, in the logo band
};

// One section as printed: its header row (not for the signature), its rows that have a cell
// and its footer (not for the prescription, not for the signature); nothing without rows.
CaseSheetSectionMeasure measureCaseSheetSection(CaseSheetPdfSource &source, int section);
using CaseSheetSections = std::array<CaseSheetSectionMeasure, CaseSheetSectionCount>;
CaseSheetSections measureCaseSheetSections(CaseSheetPdfSource &source);

// The paginated case sheet (see planCaseSheetPages): a vector PDF with real text, pages of
// `page.size`. `plan`, when given, gets the pages as drawn.
QByteArray createPaginatedCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                       CaseSheetPagePlan *plan = nullptr);
// The same with the sections measured already.
QByteArray createPaginatedCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                       const CaseSheetSections &sections,
                                       CaseSheetPagePlan *plan = nullptr);
// The whole sheet on one page of `page.size`: logo band, letterhead and sections one below the
// other, as the screen stacks them.
QByteArray createSinglePageCaseSheetPdf(CaseSheetPdfSource &source, const CaseSheetPdfPage &page,
                                        const CaseSheetSections &sections);

// `view` with everything in it drawn at (0, 0) on one page of the view's size.
QByteArray createSinglePagePdf(QWidget *view);

// A document whose rows are put on pages by the caller (fixed page breaks): page 1 starts
// under a band of `logoBandHeight` with `logo` centred and unscaled in it, every other page
// at its top edge; each page's rows go one below the other from the left edge. A page whose
// rows are taller than the room on it has them scaled down just enough to fit (and centred
// across), so nothing runs off the bottom edge.
struct RowPagesPdf {
    QSizeF pageSize;
    Image logo;
    qreal logoBandHeight = CaseSheetPrint::LogoBandHeight;
    std::vector<std::vector<QWidget *>> pages; // laid out, not owned
};
// The scale at which rows `rowsHeight` high fit in `room`: 1 when they fit.
qreal rowPageScale(qreal rowsHeight, qreal room);
// `scales`, when given, gets the scale each page was drawn at.
QByteArray createRowPagesPdf(const RowPagesPdf &document, std::vector<qreal> *scales = nullptr);

} // namespace vendara
