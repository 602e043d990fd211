/*
 * Turns a CaseSheetRows into a CaseSheetPdfSource for the paginated and single-page PDF builders.
 * Rows are made as off-screen widgets under a hidden white holder the size of the screen, and each
 * is fixed to the print width. Headers and ordinary rows are made once and kept by section and
 * index path, so the measuring and drawing passes get the same widget. All drug rows share one
 * prescriptionCell that is configured anew for each row. The two free functions build such a
 * source, measure its sections once and pass those measures on.
 */
#include "casesheet/CaseSheetPrintRows.h"

#include "platform/ui/Assets.h"

#include <QtMath>

namespace vendara {

CaseSheetPrintRows::CaseSheetPrintRows(const CaseSheetRows &rows,
                                       const CaseSheetLetterhead &letterhead, const QSizeF &screen)
    : m_rows(rows)
    , m_screen(screen)
    , m_width(int(screen.width() - 2 * CaseSheetPrint::Margin))
    , m_holder(std::make_unique<QWidget>()) {
    // A white sheet that is never shown: its rows are laid out when they are drawn.
    m_holder->setAttribute(Qt::WA_DontShowOnScreen);
    m_holder->setAutoFillBackground(true);
    QPalette palette = m_holder->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_holder->setPalette(palette);
    m_holder->resize(screen.toSize());
    m_letterhead = makeLetterheadView(letterhead, m_holder.get());
    // -1 makes fit take the letterhead's natural height at the print width.
    fit(m_letterhead, -1);
}

CaseSheetPrintRows::~CaseSheetPrintRows() = default;

void CaseSheetPrintRows::fit(QWidget *widget, int height) const {
    if (height < 0) {
        // A negative height is measured: by heightForWidth at the print width where the widget
        // supports it, otherwise from its size hint.
        height = widget->hasHeightForWidth() ? widget->heightForWidth(m_width)
                                             : widget->sizeHint().height();
    }
    widget->setFixedSize(m_width, height);
}

int CaseSheetPrintRows::rowCount(int section) {
    return m_rows.numberOfRows(section);
}

QWidget *CaseSheetPrintRows::headerView(int section) {
    QWidget *&header = m_headers[section];
    if (!header) {
        header = CaseSheetRows::makeSectionHeader(section, m_holder.get());
        fit(header, CaseSheetRows::HeaderHeight);
    }
    return header;
}

QWidget *CaseSheetPrintRows::rowView(int section, int row) {
    const IndexPath indexPath{section, row};
    const qreal height = m_rows.heightForRow(indexPath);
    // AutomaticDimension means the row sizes itself; other heights are rounded up, 44.5 to 45.
    const int fixed = height == TableViewDataSource::AutomaticDimension ? -1 : qCeil(height);
    if (m_rows.isDrugRow(indexPath)) {
        if (!m_drugRow) {
            m_drugRow = new prescriptionCell(m_holder.get());
        }
        m_rows.configureDrugRow(*m_drugRow, indexPath);
        // Measured from its labels (PrintedView), not laid out for every drug, and only the
        // first time it is asked for: the drawing takes the height that was measured.
        int height = fixed;
        if (height < 0) {
            const auto [measured, first] = m_drugHeights.try_emplace(row, 0);
            if (first) {
                measured->second = m_drugRow->printedHeight(m_width);
            }
            height = measured->second;
        }
        // The shared cell is refixed on every request, since the previous drug may have left
        // another height.
        m_drugRow->setFixedSize(m_width, height);
        return m_drugRow;
    }
    QWidget *&made = m_made[indexPath];
    if (!made) {
        made = m_rows.makeRow(indexPath);
        // Reparented to the holder, the made row lives as long as the source and stays off screen.
        made->setParent(m_holder.get());
        fit(made, fixed);
    }
    return made;
}

CaseSheetPdfPage CaseSheetPrintRows::page(const CaseSheetSections &sections) const {
    CaseSheetPdfPage page;
    page.size = m_screen;
    page.letterhead = m_letterhead;
    page.logo = Assets::image(QStringLiteral("logo"), QString());
    for (const CaseSheetSectionMeasure &section : sections) {
        // The table's height is the sum of the measured sections.
        page.tableHeight += section.height();
    }
    return page;
}

QByteArray createPaginatedCaseSheetPdf(const CaseSheetRows &rows,
                                       const CaseSheetLetterhead &letterhead, const QSizeF &screen,
                                       CaseSheetPagePlan *plan) {
    CaseSheetPrintRows source(rows, letterhead, screen);
    const CaseSheetSections sections = measureCaseSheetSections(source);
    return createPaginatedCaseSheetPdf(source, source.page(sections), sections, plan);
}

QByteArray createSinglePageCaseSheetPdf(const CaseSheetRows &rows,
                                        const CaseSheetLetterhead &letterhead,
                                        const QSizeF &screen) {
    CaseSheetPrintRows source(rows, letterhead, screen);
    const CaseSheetSections sections = measureCaseSheetSections(source);
    CaseSheetPdfPage page = source.page(sections);
    // The content's full height is the logo band, the letterhead and the table;
    // caseSheetUploadPageSize adds 64 to it and makes the page taller than the screen only when
    // that total passes the screen's height.
    const qreal content =
        CaseSheetPrint::LogoBandHeight + page.letterhead->height() + page.tableHeight;
    page.size = caseSheetUploadPageSize(screen, QSizeF(screen.width(), content));
    return createSinglePageCaseSheetPdf(source, page, sections);
}

} // namespace vendara
