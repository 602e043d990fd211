// Pagination of the printed case sheet from controlled section heights. Pages are 1000 high
// and the letterhead 100, so page 1's sections start at 160 (60 of logo band + 100).

#include "casesheet/CaseSheetPagination.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace vendara;

namespace {

using Sections = std::array<std::vector<qreal>, CaseSheetSectionCount>;
using Places = std::array<CaseSheetPlace, CaseSheetSectionCount>;

// One scenario: section element heights in, the expected page count and each section's start
// {page, top} out.
struct PaginationCase {
    std::string name;
    qreal tableHeight;
    // Per section (patient, symptoms, examination, diagnosis, prescription, signature): the
    // heights of what it prints; a header row first when the section has more than one.
    Sections sections;
    int pageCount;
    Places starts;
    // Where the elements of one section go, when the case is about them.
    int section = -1;
    std::vector<CaseSheetPlace> elements = {};
};

// Lets gtest print a case by its name in failure messages.
std::ostream &operator<<(std::ostream &out, const PaginationCase &c) {
    return out << c.name;
}

class Pagination : public ::testing::TestWithParam<PaginationCase> {};

TEST_P(Pagination, PlacesSectionsWholeOrBrokenBetweenRowsOnlyWhenTallerThanAPage) {
    const PaginationCase &c = GetParam();
    CaseSheetPageInput input;
    // These are fixed for every case: a page 1000 high and a letterhead 100 high.
    input.pageHeight = 1000;
    input.tableHeight = c.tableHeight;
    input.letterheadHeight = 100;
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        input.sections[s].elements = c.sections[s];
    }
    const CaseSheetPagePlan plan = planCaseSheetPages(input);
    EXPECT_EQ(plan.pageCount, c.pageCount);
    for (int s = 0; s < CaseSheetSectionCount; ++s) {
        EXPECT_EQ(plan.sections[s].page, c.starts[s].page) << "section " << s;
        EXPECT_DOUBLE_EQ(plan.sections[s].top, c.starts[s].top) << "section " << s;
        // Every element of every section must get a place.
        ASSERT_EQ(plan.elements[s].size(), c.sections[s].size()) << "section " << s;
        // Unless the case says otherwise, a section's elements follow one another on its page.
        if (s != c.section) {
            qreal top = c.starts[s].top;
            for (size_t i = 0; i < c.sections[s].size(); ++i) {
                EXPECT_EQ(plan.elements[s][i], (CaseSheetPlace{c.starts[s].page, top}))
                    << "section " << s << " element " << i;
                top += c.sections[s][i];
            }
        }
    }
    // For the one section a case names, the places are checked against its explicit list.
    if (c.section >= 0) {
        EXPECT_EQ(plan.elements[c.section], c.elements);
    }
}

// gtest needs names made only of letters, digits and underscores. Only alphanumerics are kept, so
// "one page when…" becomes "onepagewhen…".
std::string caseName(const ::testing::TestParamInfo<PaginationCase> &info) {
    std::string name;
    for (char c : info.param.name) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}

// In the first case the sections follow each other: 160+200=360, 360+100=460, 460+120=580, the
// empty diagnosis stays at 580, and 580+150=730. On later pages sections start at 24. In the
// 0.6-page case, the examination would end at 260+600+600=1460, so it moves to page 1 at 24.
INSTANTIATE_TEST_SUITE_P(
    CaseSheet, Pagination,
    ::testing::Values(
        PaginationCase{"one page when the sheet fits the screen",
                       700,
                       {{{30, 170}, {30, 70}, {30, 90}, {}, {30, 120}, {80}}},
                       1,
                       {{{0, 160}, {0, 360}, {0, 460}, {0, 580}, {0, 580}, {0, 730}}}},
        PaginationCase{"prescription on its own page when the sheet is taller than the screen",
                       1200,
                       {{{30, 170}, {30, 70}, {30, 90}, {}, {30, 120}, {80}}},
                       2,
                       {{{0, 160}, {0, 360}, {0, 460}, {0, 580}, {1, 24}, {1, 174}}}},
        PaginationCase{"a prescription of a whole page fills its own page",
                       2000,
                       {{{200}, {100}, {}, {}, {30, 946}, {80}}},
                       3,
                       {{{0, 160}, {0, 360}, {0, 460}, {0, 460}, {1, 24}, {2, 24}}}},
        PaginationCase{"two sections of 0.6 page never share a page",
                       2000,
                       {{{100}, {600}, {600}, {600}, {100}, {80}}},
                       3,
                       {{{0, 160}, {0, 260}, {1, 24}, {2, 24}, {2, 624}, {2, 724}}}},
        PaginationCase{"reaching the page height exactly breaks the page",
                       1000,
                       {{{840}, {100}, {}, {}, {}, {30}}},
                       2,
                       {{{1, 24}, {1, 864}, {1, 964}, {1, 964}, {1, 964}, {1, 964}}}},
        PaginationCase{"empty sections add nothing",
                       700,
                       {{{200}, {}, {}, {}, {}, {80}}},
                       1,
                       {{{0, 160}, {0, 360}, {0, 360}, {0, 360}, {0, 360}, {0, 360}}}},
        PaginationCase{"a section taller than a page starts a page and goes on between rows",
                       2000,
                       {{{200}, {30, 500, 500, 500}, {}, {}, {150}, {80}}},
                       4,
                       {{{0, 160}, {1, 24}, {3, 524}, {3, 524}, {3, 524}, {3, 674}}},
                       SymptomsSection,
                       {{1, 24}, {1, 54}, {2, 24}, {3, 24}}},
        PaginationCase{"a long prescription starts its own page and goes on over the next",
                       3000,
                       {{{200}, {}, {}, {}, {30, 400, 400, 400}, {80}}},
                       3,
                       {{{0, 160}, {0, 360}, {0, 360}, {0, 360}, {1, 24}, {2, 424}}},
                       PrescriptionSection,
                       {{1, 24}, {1, 54}, {1, 454}, {2, 24}}},
        PaginationCase{"only a single row taller than a page runs past its bottom edge",
                       3000,
                       {{{100}, {30, 1200, 40}, {}, {}, {}, {80}}},
                       4,
                       {{{0, 160}, {1, 24}, {3, 64}, {3, 64}, {3, 64}, {3, 64}}},
                       SymptomsSection,
                       {{1, 24}, {2, 24}, {3, 24}}}),
    caseName);

// The expected sizes show how the upload page is chosen. Content up to 704 high keeps the 1024x768
// screen, because 704+64=768. Content of 705 gives 769 and 2000 gives 2064, and in that case the
// page takes the content's width.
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
