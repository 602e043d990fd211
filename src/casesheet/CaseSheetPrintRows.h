#pragma once

#include "casesheet/CaseSheetPdf.h"
#include "casesheet/CaseSheetRows.h"

#include <QByteArray>
#include <QSizeF>

#include <map>
#include <memory>

namespace vendara {

// The case sheet's rows handed to the PDF composition straight from its data, at the print
// width (the screen's width less twice CaseSheetPrint::Margin): each row is the screen's own
// widget, made as the table makes it, except that the drug rows, which can be hundreds, all
// go through one cell configured for each in turn, measured and painted from its labels in
// the columns of its own layout. Nothing is shown on screen.
class CaseSheetPrintRows : public CaseSheetPdfSource {
public:
    CaseSheetPrintRows(const CaseSheetRows &rows, const CaseSheetLetterhead &letterhead,
                       const QSizeF &screen);
    ~CaseSheetPrintRows() override;

    // The page of the paginated sheet, its table as high as `sections`.
    CaseSheetPdfPage page(const CaseSheetSections &sections) const;

    int rowCount(int section) override;
    QWidget *headerView(int section) override;
    QWidget *rowView(int section, int row) override;

private:
    // Gives `widget` the print width and its height there (`height` -1 asks the widget).
    void fit(QWidget *widget, int height) const;

    const CaseSheetRows &m_rows;
    QSizeF m_screen;
    int m_width = 0;
    std::unique_ptr<QWidget> m_holder;
    QWidget *m_letterhead = nullptr;
    std::array<QWidget *, CaseSheetSectionCount> m_headers{};
    std::map<IndexPath, QWidget *> m_made;
    prescriptionCell *m_drugRow = nullptr;
    std::map<int, int> m_drugHeights; // by row
};

// The case sheet's paginated document, from its data (see createPaginatedCaseSheetPdf).
QByteArray createPaginatedCaseSheetPdf(const CaseSheetRows &rows,
                                       const CaseSheetLetterhead &letterhead, const QSizeF &screen,
                                       CaseSheetPagePlan *plan = nullptr);

// The case sheet on one page: the screen's size, or as tall as the sheet plus 64 when that is
// taller (caseSheetUploadPageSize).
QByteArray createSinglePageCaseSheetPdf(const CaseSheetRows &rows,
                                        const CaseSheetLetterhead &letterhead,
                                        const QSizeF &screen);

} // namespace vendara
