// Pagination of the printed case sheet from controlled section heights. Pages are 1000 high
// and the letterhead 100, so page 1's sections start at 160 (60 of logo band + 100).

#include "casesheet/CaseSheetPagination.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace vendara;

namespace {

using Heights = std::array<qreal, CaseSheetSectionCount>;
using Pages = std::array<int, CaseSheetSectionCount>;
using Tops = std::array<qreal, CaseSheetSectionCount>;

struct PaginationCase {
    std::string name;
    qreal tableHeight;
    Heights heights; // patient, symptoms, examination, diagnosis, prescription, signature
    int pageCount;
    Pages pages;
    Tops tops;
};

std::ostream &operator<<(std::ostream &out, const PaginationCase &c) {
    return out << c.name;
}

class Pagination : public ::testing::TestWithParam<PaginationCase> {};

TEST_P(Pagination, PlacesEachSectionWholeOnItsPage) {
    const PaginationCase &c = GetParam();
    CaseSheetPageInput input;
    input.pageHeight = 1000;
    input.tableHeight = c.tableHeight;
    input.letterheadHeight = 100;
    input.sectionHeights = c.heights;
    const CaseSheetPagePlan plan = planCaseSheetPages(input);
    EXPECT_EQ(plan.pageCount, c.pageCount);
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        EXPECT_EQ(plan.sectionPage[s], c.pages[s]) << "section " << s;
        EXPECT_DOUBLE_EQ(plan.sectionTop[s], c.tops[s]) << "section " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CaseSheet, Pagination,
    ::testing::Values(PaginationCase{"one page when the sheet fits the screen",
                                     700,
                                     {200, 100, 120, 0, 150, 80},
                                     1,
                                     {0, 0, 0, 0, 0, 0},
                                     {160, 360, 460, 580, 580, 730}},
                      PaginationCase{
                          "prescription on its own page when the sheet is taller than the screen",
                          1200,
                          {200, 100, 120, 0, 150, 80},
                          2,
                          {0, 0, 0, 0, 1, 1},
                          {160, 360, 460, 580, 24, 174}},
                      PaginationCase{"a prescription of a whole page leaves its own page empty",
                                     2000,
                                     {200, 100, 0, 0, 976, 80},
                                     4,
                                     {0, 0, 0, 0, 2, 3},
                                     {160, 360, 460, 460, 24, 24}},
                      PaginationCase{"a section taller than a page starts a page and is not split",
                                     2000,
                                     {200, 1500, 0, 0, 150, 80},
                                     3,
                                     {0, 1, 2, 2, 2, 2},
                                     {160, 24, 24, 24, 24, 174}},
                      PaginationCase{"two sections of 0.6 page never share a page",
                                     2000,
                                     {100, 600, 600, 600, 100, 80},
                                     3,
                                     {0, 0, 1, 2, 2, 2},
                                     {160, 260, 24, 24, 624, 724}},
                      PaginationCase{"reaching the page height exactly breaks the page",
                                     1000,
                                     {840, 100, 0, 0, 0, 30},
                                     2,
                                     {1, 1, 1, 1, 1, 1},
                                     {24, 864, 964, 964, 964, 964}},
                      PaginationCase{"empty sections add nothing",
                                     700,
                                     {200, 0, 0, 0, 0, 80},
                                     1,
                                     {0, 0, 0, 0, 0, 0},
                                     {160, 360, 360, 360, 360, 360}}),
    [](const ::testing::TestParamInfo<PaginationCase> &info) {
        std::string name;
        for (char c : info.param.name) {
            if (std::isalnum(static_cast<unsigned char>(c))) {
                name += c;
            }
        }
        return name;
    });

TEST(CaseSheetUploadPage, IsTheScreenUnlessTheContentAndItsMarginAreTaller) {
    struct Case {
        QSizeF content;
        QSizeF page;
    };
    const QSizeF screen(1024, 768);
    for (const Case &c : {Case{{1024, 300}, screen}, Case{{1024, 704}, screen},
                          Case{{1024, 705}, {1024, 769}}, Case{{1000, 2000}, {1000, 2064}}}) {
        EXPECT_EQ(caseSheetUploadPageSize(screen, c.content), c.page)
            << c.content.width() << "x" << c.content.height();
    }
}

} // namespace
