/*
 * Checks that TableView::scrollToRow leaves the vertical scroll bar where each ScrollPosition
 * asks, on forty rows 50 high. A table of cases gives a start value, a row, a position and the
 * expected value, run without animation. Then one scroll runs animated, and two rows that do not
 * exist are tried. Expected values stay between 0 and the content height minus the viewport's
 * height.
 */
#include "ScreenTestSupport.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/TableViewController.h"

#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Forty rows of 50 in a 400-high window.
class FortyRows : public TableViewController {
public:
    int numberOfRows(int) override { return 40; }
    qreal heightForRow(const IndexPath &) override { return 50; }
    QWidget *cellForRow(const IndexPath &indexPath) override {
        return new QLabel(QString::number(indexPath.row));
    }
};

struct ScrollCase {
    const char *what;
    int startAt;
    int row;
    TableView::ScrollPosition position;
    int expectedTop; // where the visible part starts afterwards
};

TEST(TableViewScroll, ScrollsARowToWhereItIsAskedFor) {
    Window window;
    auto *rows = new FortyRows;
    window.resize(600, 400);
    window.setRootViewController(rows);
    window.show();
    ASSERT_TRUE(waitUntil([rows] { return rows->isAppeared(); }));
    TableView *table = rows->tableView();
    const int visible = table->viewport()->height();
    // Content is 40 × 50 = 2000 high, so the last scroll value is 2000 minus the viewport's own
    // height, not the window's 400.
    const int end = 40 * 50 - visible;
    using P = TableView::ScrollPosition;
    // Row r spans r·50 to r·50+49. Row 10 at the top gives 500, and its middle, 525, sits at half
    // the viewport. With None, row 20 moves only until its end at 1050 meets the bottom edge, and
    // row 2 until its top at 100 meets the top edge.
    const std::vector<ScrollCase> cases = {
        {"last row at the bottom", 0, 39, P::Bottom, end},
        {"row 10 at the top", 0, 10, P::Top, 500},
        {"row 10 in the middle", 0, 10, P::Middle, 525 - visible / 2},
        {"first row at the bottom goes no further than the start", 600, 0, P::Bottom, 0},
        {"last row at the top goes no further than the end", 0, 39, P::Top, end},
        {"a row in sight does not move", 100, 3, P::None, 100},
        {"a row below comes up to the bottom edge", 0, 20, P::None, 1050 - visible},
        {"a row above comes down to the top edge", 1200, 2, P::None, 100},
    };
    for (const ScrollCase &c : cases) {
        SCOPED_TRACE(c.what);
        table->verticalScrollBar()->setValue(c.startAt);
        table->scrollToRow({0, c.row}, c.position, false);
        EXPECT_EQ(table->verticalScrollBar()->value(), c.expectedTop);
    }

    // Animated, it gets there too.
    table->verticalScrollBar()->setValue(0);
    table->scrollToRow({0, 39}, P::Bottom, true);
    EXPECT_TRUE(waitUntil([&] { return table->verticalScrollBar()->value() == end; }));

    // A row that does not exist changes nothing.
    table->scrollToRow({0, 40}, P::Top, false);
    // Row 40 and section 1 are both out of range, so the value must still be the end reached by
    // the animated scroll.
    table->scrollToRow({1, 0}, P::Top, false);
    EXPECT_EQ(table->verticalScrollBar()->value(), end);
}

} // namespace
