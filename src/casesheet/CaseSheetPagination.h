#pragma once

#include <QSizeF>

#include <array>
#include <vector>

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

// One section as printed: the heights of what it draws, from the top (its header row, its
// rows that have a cell, its footer); empty for a section without rows, which prints nothing.
struct CaseSheetSectionMeasure {
    std::vector<qreal> elements;

    // What the section adds to the running height.
    qreal height() const;
};

// What pagination needs to know, measured with the table in its print layout.
struct CaseSheetPageInput {
    qreal pageHeight = 0;       // the screen's height: every page has the screen's size
    qreal tableHeight = 0;      // the table's whole content height
    qreal letterheadHeight = 0; // the letterhead block under the logo band on page 1
    std::array<CaseSheetSectionMeasure, CaseSheetSectionCount> sections;
};

// Where things are drawn: a page (from 0) and the y of the top edge on it.
struct CaseSheetPlace {
    int page = 0;
    qreal top = 0;
    bool operator==(const CaseSheetPlace &) const = default;
};

struct CaseSheetPagePlan {
    int pageCount = 1;
    // Where each section starts (for a section without rows: where it would have).
    std::array<CaseSheetPlace, CaseSheetSectionCount> sections{};
    // Where each of a section's elements goes.
    std::array<std::vector<CaseSheetPlace>, CaseSheetSectionCount> elements;
};

// The pages of the paginated case sheet. Page 1 holds the logo band and the letterhead; a
// sheet taller than the screen starts the prescription on a page of its own. A section goes
// whole to a new page when the running height (what is already on the page included) reaches
// the page height, so two sections of 0.6 page never share one; a page just begun is never
// left empty. A section taller than a page starts a page and goes on over the next ones,
// broken between rows, so that no row is lost past a page's bottom edge; only a single row
// taller than a page runs past it.
CaseSheetPagePlan planCaseSheetPages(const CaseSheetPageInput &input);

// The page of the single-page case sheet: the screen's size, or the table's content width
// by its height plus 64 when that is taller than the screen.
QSizeF caseSheetUploadPageSize(const QSizeF &screen, const QSizeF &tableContent);

} // namespace vendara
