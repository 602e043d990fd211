/*
 * Drives tables inside shown Windows with taps and drags. The tests cover row heights and
 * geometry, selection calls to the delegate, and trailing swipe actions with and without a full
 * swipe. They also cover selection marks across single and multiple selection, reloads and
 * scrolling. Each test builds its own window and waits for the controller to appear before
 * touching the table. Rows and MarkedRows keep what the table calls on them in public lists that
 * the tests compare.
 */
#include "ScreenTestSupport.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/TableViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// Two sections, three rows of 60 then two of 80. Only section 0 offers swipe actions, whose one
// handler logs title, row and whether the source was a button, then completes with true.
class Rows : public TableViewController {
public:
    QList<IndexPath> selected;
    QStringList performed;
    bool fullSwipe = true;

    int numberOfSections() override { return 2; }
    int numberOfRows(int section) override { return section == 0 ? 3 : 2; }
    qreal heightForRow(const IndexPath &indexPath) override {
        return indexPath.section == 0 ? 60 : 80;
    }
    QWidget *cellForRow(const IndexPath &indexPath) override {
        return new QLabel(QStringLiteral("row %1.%2").arg(indexPath.section).arg(indexPath.row));
    }
    void didSelectRow(const IndexPath &indexPath) override { selected.append(indexPath); }
    std::optional<SwipeActionsConfiguration>
    trailingSwipeActions(const IndexPath &indexPath) override {
        if (indexPath.section != 0) {
            return std::nullopt;
        }
        // indexPath is captured by value, so each row's actions log their own row; tapping
        // Cancel's button on row 1 logs "Cancel 1 button".
        auto handler = [this, indexPath](const ContextualAction &action, QWidget *source,
                                         std::function<void(bool)> completion) {
            performed << QStringLiteral("%1 %2 %3")
                             .arg(action.title)
                             .arg(indexPath.row)
                             .arg(qobject_cast<QPushButton *>(source) ? QStringLiteral("button")
                                                                      : QStringLiteral("row"));
            completion(true);
        };
        SwipeActionsConfiguration configuration;
        configuration.actions = {
            {ContextualAction::Style::Normal,
             QStringLiteral("Case Sheet"),
             handler,
             QColor(0x3a, 0x7b, 0xd5),
             {}},
            {ContextualAction::Style::Destructive, QStringLiteral("Cancel"), handler, {}, {}}};
        // The full-swipe test flips fullSwipe before dragging, so both settings reach the table.
        configuration.performsFirstActionWithFullSwipe = fullSwipe;
        return configuration;
    }
};

struct Fixture {
    Window window;
    Rows *rows = new Rows;
    Fixture() {
        window.resize(600, 800);
        window.setRootViewController(rows);
        window.show();
        waitUntil([this] { return rows->isAppeared(); });
    }
    QWidget *cell(int section, int row) { return rows->tableView()->cellForRow({section, row}); }
};
} // namespace

TEST(TableView, RowsHaveTheirHeightsAndATapSelects) {
    Fixture f;
    TableView *table = f.rows->tableView();
    EXPECT_EQ(table->numberOfRows(0), 3);
    EXPECT_EQ(table->numberOfRows(1), 2);
    EXPECT_EQ(table->rectForRow({0, 0}).height(), 60);
    EXPECT_EQ(table->rectForRow({1, 1}).height(), 80);
    // QRect::bottom() is top + height − 1, so rows adjoin with no gap or overlap: row 0.1 starts
    // at 60 when row 0.0 covers 0 to 59.
    EXPECT_EQ(table->rectForRow({0, 1}).top(), table->rectForRow({0, 0}).bottom() + 1);
    EXPECT_EQ(static_cast<QLabel *>(f.cell(1, 1))->text(), QStringLiteral("row 1.1"));
    tap(f.cell(1, 1));
    tap(f.cell(0, 2));
    // Selection reports arrive in tap order, one per tap.
    EXPECT_EQ(f.rows->selected, (QList<IndexPath>{{1, 1}, {0, 2}}));
    // Touch screens scroll the list with momentum.
    EXPECT_TRUE(QScroller::hasScroller(table->viewport()));
}

TEST(TableView, SwipingRevealsTheTrailingActionsAndATapPerformsOne) {
    Fixture f;
    TableView *table = f.rows->tableView();
    QWidget *cell = f.cell(0, 1);
    // From x 500 leftwards by 150: far enough to open the row's actions, yet no action may run
    // until a button is tapped.
    drag(cell, QPoint(500, 30), -150);
    ASSERT_TRUE(waitUntil([&] { return table->swipeActionButtons().size() == 2; }));
    const QList<QPushButton *> buttons = table->swipeActionButtons();
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Case Sheet"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Cancel"));
    // First action nearest the trailing edge.
    EXPECT_GT(buttons[0]->mapTo(table, QPoint(0, 0)).x(),
              buttons[1]->mapTo(table, QPoint(0, 0)).x());
    EXPECT_TRUE(f.rows->selected.isEmpty()) << "a swipe is not a tap";
    // The row slides left under the revealed buttons; waiting until it has moved past −100 puts
    // the button in reach before the tap.
    ASSERT_TRUE(waitUntil([&] { return cell->x() < -100; }));
    tap(buttons[1]);
    EXPECT_EQ(f.rows->performed, QStringList{QStringLiteral("Cancel 1 button")});
    // After the handler calls completion(true), the row returns to x 0.
    ASSERT_TRUE(waitUntil([&] { return cell->x() == 0; })) << "the row closes after the action";

    // Rows without actions do not move.
    QWidget *plain = f.cell(1, 0);
    drag(plain, QPoint(500, 30), -150);
    settle(50);
    // Row 1.0 gets std::nullopt from trailingSwipeActions, so the drag must leave it where it was.
    EXPECT_EQ(plain->x(), 0);
}

TEST(TableView, FullSwipePerformsTheFirstActionOnlyWhenAllowed) {
    for (const bool allowed : {true, false}) {
        Fixture f;
        f.rows->fullSwipe = allowed;
        QWidget *cell = f.cell(0, 0);
        // From x 580 by −560 crosses nearly the whole 600-wide row. With the flag on this performs
        // "Case Sheet"; with it off the row must stay open on both buttons instead.
        drag(cell, QPoint(580, 30), -560);
        settle(400);
        EXPECT_EQ(f.rows->performed,
                  allowed ? QStringList{QStringLiteral("Case Sheet 0 button")} : QStringList{})
            << allowed;
        if (!allowed) {
            EXPECT_EQ(f.rows->tableView()->swipeActionButtons().size(), 2);
        }
    }
}

namespace {
// A row that shows the table's selection.
class MarkedRow : public QLabel {
public:
    using QLabel::QLabel;
    // Set only through setCellSelected, so it shows what the table last told this cell.
    bool marked = false;
};

class MarkedRows : public TableViewController {
public:
    QStringList events;
    int count = 40;
    int numberOfRows(int) override { return count; }
    QWidget *cellForRow(const IndexPath &indexPath) override {
        return new MarkedRow(QStringLiteral("row %1").arg(indexPath.row));
    }
    void didSelectRow(const IndexPath &indexPath) override {
        events << QStringLiteral("select %1").arg(indexPath.row);
    }
    void didDeselectRow(const IndexPath &indexPath) override {
        events << QStringLiteral("deselect %1").arg(indexPath.row);
    }
    // The table reports selection per cell here, and the later test relies on it being called
    // again for cells made anew after scrolling.
    void setCellSelected(QWidget *cell, const IndexPath &, bool selected) override {
        static_cast<MarkedRow *>(cell)->marked = selected;
    }
};

bool markShown(TableView *table, int row) {
    // dynamic_cast turns a null or foreign widget into false, so a row without a MarkedRow cell
    // counts as unmarked.
    auto *cell = dynamic_cast<MarkedRow *>(table->cellForRow({0, row}));
    return cell && cell->marked;
}
} // namespace

TEST(TableView, SelectionMarksFollowTheModeAndReloadsForgetThem) {
    struct Case {
        bool multiple;
        QStringList events;      // after tapping rows 1, 3, 1
        QList<IndexPath> marked; // afterwards
    };
    // Single selection: every tap selects, so tapping row 1 again after row 3 reports "select 1"
    // once more and leaves only row 1. Multiple: the second tap on row 1 deselects it, leaving
    // only row 3.
    const Case cases[] = {
        {false, {"select 1", "select 3", "select 1"}, {{0, 1}}},
        {true, {"select 1", "select 3", "deselect 1"}, {{0, 3}}},
    };
    for (const Case &c : cases) {
        Window window;
        auto *rows = new MarkedRows;
        window.resize(600, 800);
        window.setRootViewController(rows);
        window.show();
        waitUntil([&] { return rows->isAppeared(); });
        TableView *table = rows->tableView();
        table->setAllowsMultipleSelection(c.multiple);
        for (int row : {1, 3, 1}) {
            tap(table->cellForRow({0, row}));
        }
        EXPECT_EQ(rows->events, c.events);
        EXPECT_EQ(table->indexPathsForSelectedRows(), c.marked);
        for (int row : {1, 3}) {
            EXPECT_EQ(markShown(table, row), c.marked.contains(IndexPath{0, row}));
        }
        // Reloading row 3 must drop its selection and its mark; in single mode row 3 was not
        // selected anyway. After that, reloadData must clear every selection.
        table->reloadRows({{0, 3}});
        EXPECT_FALSE(table->isRowSelected({0, 3}));
        EXPECT_FALSE(markShown(table, 3));
        table->reloadData();
        EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());
    }
}

TEST(TableView, RowsMarkedFromCodeKeepTheirMarkWhenScrolledAwayAndBack) {
    Window window;
    auto *rows = new MarkedRows;
    // 200 rows put row 150 far below the first screen, and row 2 far above it once scrolled there.
    rows->count = 200;
    window.resize(600, 800);
    window.setRootViewController(rows);
    window.show();
    waitUntil([&] { return rows->isAppeared(); });
    TableView *table = rows->tableView();
    table->setAllowsMultipleSelection(true);
    table->setRowSelected({0, 150}, true);
    table->scrollToRow({0, 150}, TableView::ScrollPosition::Top, false);
    // With Top, the row's top edge becomes exactly the scroll value.
    EXPECT_EQ(table->verticalScrollBar()->value(), table->rectForRow({0, 150}).top());
    table->setRowSelected({0, 2}, true);
    // setRowSelected calls neither didSelectRow nor didDeselectRow, so events stays empty.
    EXPECT_TRUE(rows->events.isEmpty()) << "code marks tell no delegate";
    table->verticalScrollBar()->setValue(0);
    // The row far away was released and made again, still marked.
    EXPECT_TRUE(markShown(table, 2));
    EXPECT_TRUE(markShown(table, 150));
    // Rows 2 and 150 are both selected, and the single answer expected is row 2.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    table->setRowSelected({0, 150}, false);
    // Unselecting row 150 from code leaves only row 2 in the list.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<IndexPath>{{0, 2}}));
}
