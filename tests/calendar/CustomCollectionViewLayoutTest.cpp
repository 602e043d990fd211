/*
 * Checks a grid layout that gives every cell of a sections-by-columns collection the same size,
 * one point apart, and pins its first row and first column to the scroll position. Each test
 * builds a Fixture, which hands the layout a fake Grid host and sets its column count. It then
 * calls prepareLayout before reading frames, z-indices, content size or rectangle queries.
 * Scrolling goes through scrollTo, which asks shouldInvalidateLayoutForBoundsChange and lays out
 * again only on a yes, so the pinning checks also depend on that answer.
 */
#include "calendar/CustomCollectionViewLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vendara;

namespace {
// The collection view as the layout sees it: counts, frame size and scroll position.
struct Grid : CollectionViewLayoutHost {
    // The defaults match the 27 by 7 grid on a 600 by 500 frame that most tests use. Sections
    // become layout rows and items become columns.
    int sections = 27;
    int items = 7;
    QSizeF size{600, 500};
    QPointF offset;

    int numberOfSections() const override { return sections; }
    // Every section reports the same item count, so the grid is always rectangular.
    int numberOfItemsInSection(int) const override { return items; }
    QRectF frame() const override { return QRectF(QPointF(0, 0), size); }
    QPointF contentOffset() const override { return offset; }
};

struct Fixture {
    Grid grid;
    CustomCollectionViewLayout layout;
    // Keeps grid.items equal to layout.numberOfColumns and attaches the host last. Nothing is laid
    // out until a test calls prepareLayout.
    Fixture(int sections, int columns, QSizeF size) {
        grid.sections = sections;
        grid.items = columns;
        grid.size = size;
        layout.numberOfColumns = columns;
        layout.setCollectionView(&grid);
    }
    QRectF frame(int section, int item) {
        const CollectionViewLayoutAttributes *attributes =
            layout.layoutAttributesForItemAtIndexPath({section, item});
        // Returns an empty QRectF where the layout returns no attributes, so out-of-grid lookups
        // compare as empty frames.
        return attributes ? attributes->frame : QRectF();
    }
    void scrollTo(QPointF offset) {
        grid.offset = offset;
        // The offset is stored before the query so that a rebuild reads the new contentOffset. If
        // the layout declines, frames keep their previous positions.
        if (layout.shouldInvalidateLayoutForBoundsChange(QRectF(offset, grid.size))) {
            layout.prepareLayout();
        }
    }
};

// Reduces attribute pointers to (section, item) pairs, so a whole query result compares, in order,
// in one EXPECT_EQ.
std::vector<std::pair<int, int>> paths(const std::vector<CollectionViewLayoutAttributes *> &list) {
    std::vector<std::pair<int, int>> out;
    for (const CollectionViewLayoutAttributes *attributes : list) {
        out.emplace_back(attributes->indexPath.section, attributes->indexPath.item);
    }
    return out;
}
} // namespace

TEST(CustomCollectionViewLayout, BuildsEqualCellsOnePointApart) {
    struct Case {
        const char *name;
        int sections;
        int columns;
        QSizeF view;
        QSizeF cell;                // every frame's size but the integral ones' rounding
        std::vector<qreal> columnX; // frame x of columns 0, 1, 2 ... (row 1)
        std::vector<qreal> columnW; // their integral widths
        std::vector<qreal> rowY;    // frame y of rows 1, 2 ... (column 1)
        QSizeF content;
    };
    // In each case the width comes out as frame width / 6 + 16, so 600 gives 116 and 120 gives 36.
    // Columns step by width + 1, so column 3 of the first case sits at 3 × 117 = 351. Content is
    // columns × (width + 1) wide and sections × (height + 1) − 1 high: 7 × 117 = 819 and 27 × 59 −
    // 1 = 1592.
    const Case cases[] = {
        {"27 x 7 on 600 x 500",
         27,
         7,
         QSizeF(600, 500),
         QSizeF(116, 58),
         {0, 117, 234, 351, 468, 585, 702},
         {116, 116, 116, 116, 116, 116, 116},
         {59, 118, 177},
         QSizeF(819, 1592)},
        // 604 / 6 + 16 = 116.666...: the running x keeps its fractions, each frame is whole.
        {"fractional widths",
         3,
         4,
         QSizeF(604, 500),
         QSizeF(116.6667, 58),
         {0, 117, 235, 353},
         {117, 118, 117, 117},
         {59, 118},
         QSizeF(4 * (604.0 / 6 + 17), 3 * 59 - 1)},
        {"one row",
         1,
         3,
         QSizeF(120, 100),
         QSizeF(36, 18),
         {0, 37, 74},
         {36, 36, 36},
         {},
         QSizeF(111, 18)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.sections, c.columns, c.view);
        f.layout.prepareLayout();
        // Expects one attribute row per section, each as long as the column count, and one
        // measured size per column.
        ASSERT_EQ(f.layout.itemAttributes.size(), size_t(c.sections));
        for (const auto &row : f.layout.itemAttributes) {
            ASSERT_EQ(row.size(), size_t(c.columns));
        }
        ASSERT_EQ(f.layout.itemsSize.size(), size_t(c.columns));
        for (const QSizeF &size : f.layout.itemsSize) {
            EXPECT_NEAR(size.width(), c.cell.width(), 0.001);
            EXPECT_NEAR(size.height(), c.cell.height(), 0.001);
        }
        // Column x values are read on row 1 when it exists and on row 0 in the one-row case. Row y
        // values are read in column 1, away from the first column.
        const int row = c.sections > 1 ? 1 : 0;
        for (size_t i = 0; i < c.columnX.size(); ++i) {
            EXPECT_EQ(f.frame(row, int(i)).x(), c.columnX[i]) << "column " << i;
            EXPECT_EQ(f.frame(row, int(i)).width(), c.columnW[i]) << "column " << i;
        }
        for (size_t i = 0; i < c.rowY.size(); ++i) {
            EXPECT_EQ(f.frame(int(i) + 1, 1).y(), c.rowY[i]) << "row " << i + 1;
        }
        // The tolerances cover the fractional case, whose width 4 × 117.666… is not whole. Its
        // height is 3 × 59 − 1 = 176.
        EXPECT_NEAR(f.layout.collectionViewContentSize().width(), c.content.width(), 0.001);
        EXPECT_NEAR(f.layout.collectionViewContentSize().height(), c.content.height(), 0.001);
    }
}

TEST(CustomCollectionViewLayout, CornerAboveBandsAboveBody) {
    Fixture f(27, 7, QSizeF(600, 500));
    f.layout.prepareLayout();
    struct Case {
        int section;
        int item;
        int zIndex;
    };
    // The corner (0,0) gets 1024, other cells of row 0 and column 0 get 1023, and body cells get
    // 0. So the corner draws over both bands, and the bands draw over the body.
    const Case cases[] = {{0, 0, 1024},  {0, 1, 1023}, {0, 6, 1023}, {1, 0, 1023},
                          {26, 0, 1023}, {1, 1, 0},    {26, 6, 0},   {13, 4, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(f.layout.layoutAttributesForItemAtIndexPath({c.section, c.item})->zIndex(),
                  c.zIndex)
            << c.section << "," << c.item;
    }
}

TEST(CustomCollectionViewLayout, ScrollingPinsTheFirstRowAndColumn) {
    Fixture f(27, 7, QSizeF(600, 500));
    f.layout.prepareLayout();
    // Copies the unscrolled attributes, so each scrolled frame can be compared with its built
    // frame with only the pinned coordinate replaced.
    const auto built = f.layout.itemAttributes;
    for (const QPointF offset : {QPointF(150.5, 300), QPointF(219, 1092), QPointF(0, 0)}) {
        f.scrollTo(offset);
        for (int s = 0; s < 27; ++s) {
            for (int i = 0; i < 7; ++i) {
                QRectF expected = built[size_t(s)][size_t(i)].frame;
                // Row 0 takes the offset's y, column 0 takes the offset's x, and the corner takes
                // both. All other frames stay where they were built.
                if (s == 0) {
                    expected.moveTop(offset.y());
                }
                if (i == 0) {
                    expected.moveLeft(offset.x());
                }
                ASSERT_EQ(f.frame(s, i), expected)
                    << s << "," << i << " at " << offset.x() << "," << offset.y();
            }
        }
    }
    // Back at (0,0) the corner regains its built frame, so pinned positions come from the current
    // offset alone, not from earlier scrolls.
    EXPECT_EQ(f.frame(0, 0), QRectF(0, 0, 116, 58)) << "back at the origin";
}

// An offset already set when prepareLayout first runs pins in that same pass. Column 2's x is 2 ×
// 117 = 234 and row 3's y is 3 × 59 = 177.
TEST(CustomCollectionViewLayout, BuildingAtAnOffsetPinsAtOnce) {
    Fixture f(5, 3, QSizeF(600, 500));
    f.grid.offset = QPointF(40, 70);
    f.layout.prepareLayout();
    EXPECT_EQ(f.frame(0, 0).topLeft(), QPointF(40, 70));
    EXPECT_EQ(f.frame(0, 2).topLeft(), QPointF(234, 70));
    EXPECT_EQ(f.frame(3, 0).topLeft(), QPointF(40, 177));
    EXPECT_EQ(f.frame(3, 2).topLeft(), QPointF(234, 177));
}

// prepareLayout keeps the built grid while numberOfSections matches what was built. A change in
// column count or frame alone is ignored.
TEST(CustomCollectionViewLayout, RebuildsOnlyWhenTheSectionCountChanges) {
    Fixture f(27, 7, QSizeF(600, 500));
    f.layout.prepareLayout();
    // What a rebuild would pick up: more columns and a new frame size.
    f.layout.numberOfColumns = 8;
    f.grid.items = 8;
    f.grid.size = QSizeF(1200, 1000);
    f.layout.prepareLayout(); // a reload with the same 27 sections
    EXPECT_EQ(f.layout.itemAttributes.front().size(), 7u);
    EXPECT_EQ(f.layout.collectionViewContentSize(), QSizeF(819, 1592));

    f.grid.sections = 10;
    f.layout.prepareLayout();
    // With 10 sections the grid rebuilds at 1200 / 6 + 16 = 216 by 108. Cell (1,1) therefore sits
    // at 216 + 1 = 217 and 108 + 1 = 109.
    ASSERT_EQ(f.layout.itemAttributes.size(), 10u);
    EXPECT_EQ(f.layout.itemAttributes.front().size(), 8u);
    // Sizes are measured again for the new column count, from the frame of that moment.
    EXPECT_EQ(f.frame(1, 1), QRectF(217, 109, 216, 108));

    // Same columns, new frame: the measured sizes stay.
    f.grid.size = QSizeF(600, 500);
    f.grid.sections = 4;
    f.layout.prepareLayout();
    // The column count is still 8, so the 216 by 108 sizes measured at 1200 by 1000 carry into the
    // 4-section rebuild, even on a 600-wide frame.
    EXPECT_EQ(f.frame(1, 1).size(), QSizeF(216, 108));
}

TEST(CustomCollectionViewLayout, QueryRectanglesSeeThePinnedFrames) {
    Fixture f(27, 7, QSizeF(600, 500));
    f.layout.prepareLayout();
    using Paths = std::vector<std::pair<int, int>>;
    // Rows 2 and 3, columns 2 and 3 (x 234 to 467, y 118 to 235), section by section.
    EXPECT_EQ(paths(f.layout.layoutAttributesForElementsInRect(QRectF(250, 130, 150, 80))),
              (Paths{{2, 2}, {2, 3}, {3, 2}, {3, 3}}));
    // The one-point gaps belong to no cell.
    EXPECT_TRUE(f.layout.layoutAttributesForElementsInRect(QRectF(116.2, 10, 0.5, 10)).empty());
    // An x of 900 lies beyond the 819-wide content.
    EXPECT_TRUE(f.layout.layoutAttributesForElementsInRect(QRectF(900, 0, 50, 50)).empty());

    // Scrolled, the frozen bands lie over the body: a rectangle of body cells returns them too.
    f.scrollTo(QPointF(234, 118));
    // At offset (234, 118), column 0 is pinned over x 234 to 350 and row 0 over y 118 to 176,
    // covering column 2 and row 2. The 10-point square at (240, 125) therefore hits the corner,
    // both band cells and body cell (2,2).
    EXPECT_EQ(paths(f.layout.layoutAttributesForElementsInRect(QRectF(240, 125, 10, 10))),
              (Paths{{0, 0}, {0, 2}, {2, 0}, {2, 2}}));
    // Widening the rectangle to x 400 reaches column 3, which starts at 351, in both row 0 and row
    // 2.
    EXPECT_EQ(paths(f.layout.layoutAttributesForElementsInRect(QRectF(300, 130, 100, 10))),
              (Paths{{0, 0}, {0, 2}, {0, 3}, {2, 0}, {2, 2}, {2, 3}}));
    // The returned attributes are the stored ones.
    EXPECT_EQ(f.layout.layoutAttributesForElementsInRect(QRectF(240, 125, 10, 10)).front(),
              f.layout.layoutAttributesForItemAtIndexPath({0, 0}));
}

// Without a host the layout builds no rows. With zero sections or zero columns the content size is
// 0 by 0.
TEST(CustomCollectionViewLayout, NothingToLayOut) {
    CustomCollectionViewLayout detached;
    detached.numberOfColumns = 7;
    detached.prepareLayout();
    EXPECT_TRUE(detached.itemAttributes.empty());
    EXPECT_EQ(detached.layoutAttributesForItemAtIndexPath({0, 0}), nullptr);

    Fixture empty(0, 7, QSizeF(600, 500));
    empty.layout.prepareLayout();
    EXPECT_TRUE(empty.layout.itemAttributes.empty());
    EXPECT_EQ(empty.layout.collectionViewContentSize(), QSizeF(0, 0));

    Fixture noColumns(3, 0, QSizeF(600, 500));
    noColumns.layout.prepareLayout();
    ASSERT_EQ(noColumns.layout.itemAttributes.size(), 3u);
    EXPECT_TRUE(noColumns.layout.itemAttributes.front().empty());
    EXPECT_EQ(noColumns.layout.collectionViewContentSize(), QSizeF(0, 0));

    Fixture built(3, 3, QSizeF(600, 500));
    built.layout.prepareLayout();
    // Index paths past either bound, or negative, return null.
    EXPECT_EQ(built.layout.layoutAttributesForItemAtIndexPath({3, 0}), nullptr);
    EXPECT_EQ(built.layout.layoutAttributesForItemAtIndexPath({0, 3}), nullptr);
    EXPECT_EQ(built.layout.layoutAttributesForItemAtIndexPath({-1, 0}), nullptr);
    // Zero sections later keeps what was built.
    built.grid.sections = 0;
    // Zero differs from the 3 sections built, yet the rows stay, so an empty reload does not clear
    // the grid.
    built.layout.prepareLayout();
    EXPECT_EQ(built.layout.itemAttributes.size(), 3u);
}

// With shouldPinFirstColumn off, column 0 scrolls with the body and keeps x 0, while row 0 still
// pins to y 60. Cell (2,0) keeps its built y of 2 × 59 = 118.
TEST(CustomCollectionViewLayout, ABandWhosePinIsOffScrollsAway) {
    Fixture f(5, 3, QSizeF(600, 500));
    f.layout.shouldPinFirstColumn = false;
    f.layout.prepareLayout();
    f.scrollTo(QPointF(50, 60));
    EXPECT_EQ(f.frame(0, 0).topLeft(), QPointF(0, 60));
    EXPECT_EQ(f.frame(0, 1).topLeft(), QPointF(117, 60));
    EXPECT_EQ(f.frame(2, 0).topLeft(), QPointF(0, 118));
}
