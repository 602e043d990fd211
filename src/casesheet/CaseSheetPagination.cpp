#include "CaseSheetPagination.h"

#include <QtGlobal>

namespace vendara {

CaseSheetPagePlan planCaseSheetPages(const CaseSheetPageInput &input) {
    using namespace CaseSheetPrint;
    CaseSheetPagePlan plan;
    int page = 0;
    // Counts the breaks made for want of room only: the prescription's own page is not one
    // of them, so it is made at most once and only while nothing else has broken page 1.
    int breaks = 0;
    qreal running = LogoBandHeight + input.letterheadHeight;
    qreal y = running;
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        const qreal height = qMax<qreal>(0, input.sectionHeights[s]);
        if (breaks == 0 && input.pageHeight < input.tableHeight && s == PrescriptionSection) {
            ++page;
            running = NextPageTop;
            y = NextPageTop;
        }
        running += height;
        // The test counts what is already on the page, so two sections of 0.6 page never share.
        if (running >= input.pageHeight) {
            ++page;
            ++breaks;
            running = NextPageTop + height;
            y = NextPageTop;
        }
        plan.sectionPage[s] = page;
        plan.sectionTop[s] = y;
        y += height;
    }
    plan.pageCount = page + 1;
    return plan;
}

QSizeF caseSheetUploadPageSize(const QSizeF &screen, const QSizeF &tableContent) {
    const qreal height = tableContent.height() + CaseSheetPrint::UploadExtraHeight;
    if (height > screen.height()) {
        return {tableContent.width(), height};
    }
    return screen;
}

} // namespace vendara
