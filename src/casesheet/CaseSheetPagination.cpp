#include "casesheet/CaseSheetPagination.h"

#include <QtGlobal>

#include <numeric>

namespace vendara {

qreal CaseSheetSectionMeasure::height() const {
    return std::accumulate(elements.begin(), elements.end(), qreal(0),
                           [](qreal sum, qreal h) { return sum + qMax<qreal>(0, h); });
}

CaseSheetPagePlan planCaseSheetPages(const CaseSheetPageInput &input) {
    using namespace CaseSheetPrint;
    const qreal pageHeight = input.pageHeight;
    CaseSheetPagePlan plan;
    int page = 0;
    // Counts the breaks made for want of room only: the prescription's own page is not one
    // of them, so it is made at most once and only while nothing else has broken page 1.
    int breaks = 0;
    qreal running = LogoBandHeight + input.letterheadHeight;
    // A page just begun holds nothing yet: it is never left empty for the next one.
    bool pageBegun = false;
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        const CaseSheetSectionMeasure &section = input.sections[s];
        const qreal height = section.height();
        if (breaks == 0 && pageHeight < input.tableHeight && s == PrescriptionSection) {
            ++page;
            running = NextPageTop;
            pageBegun = true;
        }
        // What is already on the page counts: two sections of 0.6 page never share one.
        if (running + height >= pageHeight && !pageBegun) {
            ++page;
            ++breaks;
            running = NextPageTop;
            pageBegun = true;
        }
        if (!section.elements.empty()) {
            pageBegun = false;
        }
        plan.sections[s] = {page, running};
        std::vector<CaseSheetPlace> &places = plan.elements[s];
        if (running + height <= pageHeight) {
            for (const qreal element : section.elements) {
                places.push_back({page, running});
                running += qMax<qreal>(0, element);
            }
            continue;
        }
        // Taller than a page, from the top of one: rather than lose what would pass the bottom
        // edge, the section goes on over the next pages, broken between rows. Only a row that
        // is first on its page and taller than it still runs past the edge.
        size_t firstOnPage = 0;
        for (size_t i = 0; i < section.elements.size(); ++i) {
            const qreal h = qMax<qreal>(0, section.elements[i]);
            if (i > firstOnPage && running + h > pageHeight) {
                ++page;
                ++breaks;
                running = NextPageTop;
                firstOnPage = i;
            }
            places.push_back({page, running});
            running += h;
        }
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
