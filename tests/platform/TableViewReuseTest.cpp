// What a reused row must never show: another row's text or picture, a selection mark that is
// not its own, a swipe left open. Driven through reloads, reloadRows and scrolling, with rows
// of one fixed height and rows of their own heights.
#include "ScreenTestSupport.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/TableView.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

using namespace vendara;
using namespace vendara::test;

namespace {

// The same identifier is used to tag new cells and to dequeue them, so each cell that is made can
// be reused.
const QString CellIdentifier = QStringLiteral("entry");

struct Entry {
    QString text;
    bool photo = false;
};

// The object name entryCell lets the checks find every cell among the table's children, including
// cells that are kept for reuse.
class EntryCell : public QWidget {
public:
    EntryCell() {
        setObjectName(QStringLiteral("entryCell"));
        text = new QLabel(this);
        text->setGeometry(60, 0, 300, 40);
        photo = new QLabel(this);
        photo->setGeometry(8, 4, 32, 32);
    }
    QLabel *text;
    QLabel *photo;
    // Changed only by the delegate's setCellSelected, so it shows what the table last told this
    // cell.
    bool selected = false;
};

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(bool fixedHeight)
        : m_fixedHeight(fixedHeight) {
        // 200 entries, every third one (0, 3, 6 and so on) with a photo; at 50 high each, only 10
        // rows fit the 500-high table.
        for (int i = 0; i < 200; ++i) {
            entries.append({QStringLiteral("entry %1").arg(i), i % 3 == 0});
        }
        table.setDataSource(this);
        table.setDelegate(this);
        table.setAllowsMultipleSelection(true);
        table.resize(400, 500);
        if (fixedHeight) {
            table.setRowHeight(50);
        }
        table.reloadData();
        table.show();
    }

    int numberOfRows(int) override { return int(entries.size()); }
    // Rows of three heights when the table asks each row.
    qreal heightForRow(const IndexPath &indexPath) override {
        // Row 0 is 40 high, row 1 is 55, row 2 is 70, and then the pattern repeats.
        return m_fixedHeight ? 50 : 40 + (indexPath.row % 3) * 15;
    }
    QWidget *cellForRow(const IndexPath &indexPath) override {
        // A dequeued cell may still carry another row's text and picture, so both are set on every
        // call, and the picture is cleared for entries without a photo.
        auto *cell = static_cast<EntryCell *>(table.dequeueReusableCell(CellIdentifier));
        if (!cell) {
            cell = new EntryCell;
            // Tagged only when new; a dequeued cell already carries the tag.
            TableView::setReuseIdentifier(cell, CellIdentifier);
        }
        const Entry &entry = entries[indexPath.row];
        cell->text->setText(entry.text);
        cell->photo->setPixmap(entry.photo ? photoPixmap() : QPixmap());
        return cell;
    }
    void setCellSelected(QWidget *cell, const IndexPath &, bool selected) override {
        static_cast<EntryCell *>(cell)->selected = selected;
    }
    // Every row offers the same single destructive action, so any row can be swiped open.
    std::optional<SwipeActionsConfiguration> trailingSwipeActions(const IndexPath &) override {
        SwipeActionsConfiguration configuration;
        configuration.actions = {
            {ContextualAction::Style::Destructive, QStringLiteral("Cancel"), {}, {}, {}}};
        return configuration;
    }

    static QPixmap photoPixmap() {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::darkCyan);
        return pixmap;
    }

    QList<Entry> entries;
    TableView table;

private:
    bool m_fixedHeight;
};

struct Expected {
    std::set<int> selected;
    std::optional<int> open; // the one row left swiped open
};

// Every row in sight shows its own entry, its own selection and sits closed (but the one
// left open); nothing else shows in the visible part of the list.
void expectRowsInSightAreTheirOwn(Rows &rows, const Expected &expected,
                                  const std::string &context) {
    TableView &table = rows.table;
    const std::set<int> &selected = expected.selected;
    // Row frames are in content coordinates, so the visible band is the viewport rectangle moved
    // down by the scroll offset.
    const int top = table.verticalScrollBar()->value();
    const QRect visible(0, top, table.viewport()->width(), table.viewport()->height());
    // Action buttons are expected only while a row is open.
    EXPECT_EQ(table.swipeActionButtons().isEmpty(), !expected.open) << context;
    int inSight = 0;
    for (int r = 0; r < rows.entries.size(); ++r) {
        const QRect frame = table.rectForRow({0, r});
        if (!frame.intersects(visible)) {
            continue;
        }
        ++inSight;
        auto *cell = static_cast<EntryCell *>(table.cellForRow({0, r}));
        ASSERT_TRUE(cell) << context << " row " << r;
        const std::string at = context + ", row " + std::to_string(r);
        EXPECT_TRUE(cell->isVisibleTo(&table)) << at;
        EXPECT_EQ(cell->text->text(), rows.entries[r].text) << at;
        EXPECT_EQ(!cell->photo->pixmap().isNull(), rows.entries[r].photo) << at;
        // Both the cell's own flag, set through the delegate, and the table's record must agree
        // with the expected selection.
        EXPECT_EQ(cell->selected, selected.count(r) == 1) << at;
        EXPECT_EQ(table.isRowSelected({0, r}), selected.count(r) == 1) << at;
        if (expected.open == r) {
            // An open row's cell is slid to the left of its frame to uncover its actions.
            EXPECT_LT(cell->mapTo(table.widget(), QPoint(0, 0)).x(), frame.left()) << at;
            continue;
        }
        // Closed: the cell covers its row and no action button shows beside it.
        EXPECT_EQ(cell->mapTo(table.widget(), QPoint(0, 0)), frame.topLeft()) << at;
        // Action buttons are looked for among the children of the cell's parent, beside the cell
        // and not inside it.
        for (QPushButton *button : cell->parentWidget()->findChildren<QPushButton *>()) {
            EXPECT_FALSE(button->isVisibleTo(&table)) << at;
        }
    }
    // No other cell, left over from before, shows in the visible part.
    int shown = 0;
    // Counts every entryCell in the content that is visible and overlaps the band; a cell left
    // over from before would push the count above inSight.
    for (QWidget *widget : table.widget()->findChildren<QWidget *>(QStringLiteral("entryCell"))) {
        auto *cell = static_cast<EntryCell *>(widget);
        const QRect inContent(cell->mapTo(table.widget(), QPoint(0, 0)), cell->size());
        if (cell->isVisibleTo(&table) && inContent.intersects(visible)) {
            ++shown;
        }
        // Each cell found after the count has passed inSight is reported with its text and
        // position, which names the extra cell.
        if (cell->isVisibleTo(&table) && inContent.intersects(visible) && shown > inSight) {
            ADD_FAILURE() << context << ": also shows " << cell->text->text().toStdString()
                          << " at " << inContent.y() << "+" << inContent.height() << " in "
                          << visible.y() << "+" << visible.height();
        }
    }
    EXPECT_EQ(shown, inSight) << context;
}

// Both the text and the picture change, so a cell still showing the old content fails the text
// check or the photo check.
void renameAndFlipPhoto(Rows &rows, int row) {
    rows.entries[row].text += QStringLiteral(" (changed)");
    rows.entries[row].photo = !rows.entries[row].photo;
}

struct Case {
    const char *name;
    // Sets the table up (selections, an open swipe) and changes it; returns what must show
    // afterwards.
    std::function<Expected(Rows &)> run;
};

const Case cases[] = {
    {"a reload after every entry changed, with a row swiped open and rows selected",
     [](Rows &rows) {
         // After reloadData nothing is expected to stay selected or open, so Expected{} is
         // returned.
         rows.table.setRowSelected({0, 0}, true);
         rows.table.setRowSelected({0, 2}, true);
         EXPECT_TRUE(rows.table.showSwipeActions({0, 1}, TableView::Edge::Trailing));
         for (int r = 0; r < rows.entries.size(); ++r) {
             renameAndFlipPhoto(rows, r);
         }
         rows.table.reloadData();
         return Expected{};
     }},
    {"reloadRows of the open row and of a selected one; the others keep their marks",
     [](Rows &rows) {
         rows.table.setRowSelected({0, 0}, true);
         rows.table.setRowSelected({0, 3}, true);
         EXPECT_TRUE(rows.table.showSwipeActions({0, 1}, TableView::Edge::Trailing));
         renameAndFlipPhoto(rows, 1);
         renameAndFlipPhoto(rows, 3);
         // Reloaded row 3 loses its selection and reloaded row 1 closes; row 0 was not reloaded
         // and keeps its selection, giving {0} with no row open.
         rows.table.reloadRows({{0, 1}, {0, 3}});
         return Expected{{0}, {}};
     }},
    {"a tap that deselects, then reloadRows of that row; another row stays open",
     [](Rows &rows) {
         // With several selections allowed, selectRow toggles: row 2 on, row 4 on, then row 2 off
         // again.
         rows.table.selectRow({0, 2});
         rows.table.selectRow({0, 4});
         rows.table.selectRow({0, 2}); // several allowed: the second tap takes it off
         EXPECT_TRUE(rows.table.showSwipeActions({0, 5}, TableView::Edge::Trailing));
         renameAndFlipPhoto(rows, 2);
         rows.table.reloadRows({{0, 2}});
         // Row 5 was not reloaded, so it stays open, and only row 4 is still selected.
         return Expected{{4}, 5};
     }},
    {"scrolled to the end, where rows reuse the cells of the first ones",
     [](Rows &rows) {
         rows.table.setRowSelected({0, 0}, true);
         rows.table.setRowSelected({0, 1}, true);
         EXPECT_TRUE(rows.table.showSwipeActions({0, 2}, TableView::Edge::Trailing));
         // After scrolling to the end, rows 0 and 1 keep their selection while out of sight, and
         // no row is expected open.
         rows.table.verticalScrollBar()->setValue(rows.table.verticalScrollBar()->maximum());
         return Expected{{0, 1}, {}};
     }},
    {"scrolled to the end and back to the top",
     [](Rows &rows) {
         rows.table.setRowSelected({0, 1}, true);
         EXPECT_TRUE(rows.table.showSwipeActions({0, 0}, TableView::Edge::Trailing));
         QScrollBar *bar = rows.table.verticalScrollBar();
         // Moves in tenths of the range so that cells are reused along the way, not in one jump.
         for (int step = 0; step <= 10; ++step) {
             bar->setValue(bar->maximum() * step / 10);
         }
         renameAndFlipPhoto(rows, 0);
         // Row 0 is reloaded while it is out of sight and must show its new content when scrolled
         // back.
         rows.table.reloadRows({{0, 0}});
         for (int step = 10; step >= 0; --step) {
             bar->setValue(bar->maximum() * step / 10);
         }
         return Expected{{1}, {}};
     }},
    {"a reload to a few entries, after a search say: the rows left over go",
     [](Rows &rows) {
         rows.table.setRowSelected({0, 1}, true);
         // Row 1 is still within the three remaining entries, yet reloadData is expected to clear
         // its selection.
         rows.entries.resize(3);
         renameAndFlipPhoto(rows, 2);
         rows.table.reloadData();
         return Expected{};
     }},
    {"a row scrolled into sight after reloadRows while it was away",
     [](Rows &rows) {
         // Row 150 starts far below the first screen (at 7500 with 50-high rows), so it is
         // selected and reloaded while it has no cell.
         rows.table.setRowSelected({0, 150}, true);
         renameAndFlipPhoto(rows, 150);
         rows.table.reloadRows({{0, 150}});
         rows.table.scrollToRow({0, 150});
         return Expected{};
     }},
};

} // namespace

TEST(TableViewReuse, ARowShowsOnlyItsOwnEntryAfterReloadsAndScrolling) {
    // Each case runs on a new Rows, once with a fixed height and once with heights of its own, so
    // no case inherits another's state.
    for (const bool fixedHeight : {true, false}) {
        for (const Case &c : cases) {
            const std::string context =
                std::string(c.name) + (fixedHeight ? " (fixed height)" : " (own heights)");
            Rows rows(fixedHeight);
            ASSERT_TRUE(waitUntil([&] { return rows.table.isVisible(); }));
            const Expected expected = c.run(rows);
            // At once, while a closing swipe may still be sliding, and once things settled.
            expectRowsInSightAreTheirOwn(rows, expected, context + ", at once");
            // Waits for any closing swipe to finish sliding, so the same checks run again on the
            // final layout.
            settle(300);
            expectRowsInSightAreTheirOwn(rows, expected, context + ", settled");
        }
    }
}

TEST(TableViewReuse, AFixedRowHeightPlacesRowsWithoutAskingEachRow) {
    class Counting : public TableViewDataSource {
    public:
        int asked = 0;
        // 100000 rows; placing them by asking each row's height would show in the count below.
        int numberOfRows(int) override { return 100000; }
        qreal heightForRow(const IndexPath &) override {
            ++asked;
            return 44;
        }
        QWidget *cellForRow(const IndexPath &indexPath) override {
            ++made;
            return new QLabel(QString::number(indexPath.row));
        }
        int made = 0;
    } rows;
    TableView table;
    table.setDataSource(&rows);
    // Set before reloadData, so the table places rows from this height and never calls
    // heightForRow.
    table.setRowHeight(30);
    table.resize(300, 600);
    table.show();
    table.reloadData();
    EXPECT_EQ(rows.asked, 0);
    // Row 99999 starts at 99999 * 30 = 2999970 and spans the viewport's width.
    EXPECT_EQ(table.rectForRow({0, 99999}), QRect(0, 99999 * 30, table.viewport()->width(), 30));
    // 100000 rows of 30 give 3000000 for the whole content.
    EXPECT_EQ(table.widget()->height(), 100000 * 30);
    // About a screenful and a half around what shows, not the hundred thousand.
    EXPECT_LT(rows.made, 100);
    // Jumping half way down must build cells for that part only; the second limit allows at most
    // about another hundred.
    table.scrollToRow({0, 50000});
    EXPECT_EQ(static_cast<QLabel *>(table.cellForRow({0, 50000}))->text(), QStringLiteral("50000"));
    EXPECT_LT(rows.made, 200);
}

TEST(TableViewReuse, AReloadKeepsTheRowsItReusesShownAndHidesOnlyTheSurplus) {
    // Counts the cells hidden (with their row) and shown again.
    class Visibility : public QObject {
    public:
        int hidden = 0;
        int shown = 0;
        // Counts Hide and Show events and returns false, so the cells still receive them.
        bool eventFilter(QObject *, QEvent *event) override {
            hidden += event->type() == QEvent::Hide;
            shown += event->type() == QEvent::Show;
            return false;
        }
    } visibility;
    Rows rows(true);
    ASSERT_TRUE(waitUntil([&] { return rows.table.isVisible(); }));
    const QList<QWidget *> cells =
        rows.table.widget()->findChildren<QWidget *>(QStringLiteral("entryCell"));
    ASSERT_FALSE(cells.isEmpty());
    int shownBefore = 0;
    for (QWidget *cell : cells) {
        cell->installEventFilter(&visibility);
        // Counts the cells showing before the reloads; only these can be hidden later.
        shownBefore += cell->isVisible();
    }
    for (int r = 0; r < rows.entries.size(); ++r) {
        renameAndFlipPhoto(rows, r);
    }
    rows.table.reloadData();
    // With the same number of entries, cells are refilled in place, and none is hidden or shown
    // again.
    EXPECT_EQ(visibility.hidden, 0);
    EXPECT_EQ(visibility.shown, 0);
    expectRowsInSightAreTheirOwn(rows, Expected{}, "same number of entries");

    // Fewer entries: the rows no longer needed are hidden, the others stay.
    rows.entries.resize(2);
    rows.table.reloadData();
    EXPECT_EQ(visibility.shown, 0);
    // Two entries keep two cells, and each other cell that was showing is hidden exactly once.
    EXPECT_EQ(visibility.hidden, shownBefore - 2);
    expectRowsInSightAreTheirOwn(rows, Expected{}, "two entries");
}
