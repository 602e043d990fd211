#pragma once

#include <QSizeF>

#include <array>

namespace vendara {

// The case sheet's sections, in the order they are shown and printed.
enum CaseSheetSection {
    PatientDetailsSection = 0,
    SymptomsSection,
    ExaminationSection,
    DiagnosisSection,
    PrescriptionSection,
    SignatureSection,
    CaseSheetSectionCount
};

// Measures of the printed case sheet, in points (one screen point is one PDF point).
namespace CaseSheetPrint {
constexpr qreal Margin = 12;            // left and right, around the table
constexpr qreal LogoBandHeight = 60;    // the logo's band across the top of page 1
constexpr qreal NextPageTop = 24;       // where every page after the first starts
constexpr qreal FooterHeight = 12;      // a section's footer, holding the grey rule
constexpr qreal FooterRuleTop = 8;      // the rule's top inside the footer
constexpr qreal FooterRuleHeight = 4;   // and its height
constexpr qreal UploadExtraHeight = 64; // below the table on the single-page sheet
} // namespace CaseSheetPrint

// What pagination needs to know, measured with the table in its print layout.
struct CaseSheetPageInput {
    qreal pageHeight = 0;       // the screen's height: every page has the screen's size
    qreal tableHeight = 0;      // the table's whole content height
    qreal letterheadHeight = 0; // the letterhead block under the logo band on page 1
    // Per section: its header row, its rows and its footer as printed; 0 without rows.
    std::array<qreal, CaseSheetSectionCount> sectionHeights{};
};

// Where each section is drawn. Sections are never split: a section that does not fit below
// the previous one starts a new page, and one taller than a page runs past the page's
// bottom edge (what lies there is lost).
struct CaseSheetPagePlan {
    int pageCount = 1;
    std::array<int, CaseSheetSectionCount> sectionPage{};  // from 0
    std::array<qreal, CaseSheetSectionCount> sectionTop{}; // y of the section on its page
};

// The pages of the paginated case sheet. Page 1 holds the logo band and the letterhead; a
// sheet taller than the screen starts the prescription on a page of its own; a section
// goes to a new page when the running height (sections drawn on the page included) reaches
// the page height.
CaseSheetPagePlan planCaseSheetPages(const CaseSheetPageInput &input);

// The page of the single-page case sheet: the screen's size, or the table's content width
// by its height plus 64 when that is taller than the screen.
QSizeF caseSheetUploadPageSize(const QSizeF &screen, const QSizeF &tableContent);

} // namespace vendara
