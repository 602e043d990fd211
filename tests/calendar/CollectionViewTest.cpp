/*
 * Tests CollectionView with a frozen header grid layout and with a flow layout. GridScene builds a
 * 600 x 500 window with a 27 x 7 grid on CustomCollectionViewLayout. Its GridSource serves as both
 * data source and delegate, so it supplies the cells and records each selection. Both cell
 * identifiers build TextCell, which counts every construction, so tests can tell cells made from
 * cells reused. From the expected frames, columns step 117 points and rows step 59, with section 0
 * and item 0 held as header bands.
 */
#include "CalendarTestSupport.h"
#include "calendar/CustomCollectionViewLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// Every construction bumps the shared counter. The small button covers the cell's top left corner
// and is used to check that a tap on a child widget does not select the cell.
class TextCell : public CollectionViewCell {
public:
    explicit TextCell(int *made)
        : label(new QLabel(this))
        , button(new QPushButton(QStringLiteral("go"), this)) {
        ++*made;
        setBackgroundColor(Qt::white);
        button->setGeometry(2, 2, 20, 14);
    }
    QLabel *label;
    QPushButton *button;
};

// A grid of "section,item" texts; cells of row 0 and column 0 are headers.
class GridSource : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int sections = 27;
    int items = 7;
    QString prefix;
    int made = 0;
    QList<ItemIndexPath> selected;

    int numberOfSections(CollectionView &) override { return sections; }
    int numberOfItemsInSection(CollectionView &, int) override { return items; }
    // Row 0 and column 0 use "header" and everything else "body". Both registrations build
    // TextCell, which makes the static_cast valid. The prefix lets a reload show new text in the
    // same cells.
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &path) override {
        const bool header = path.section == 0 || path.item == 0;
        auto *cell = static_cast<TextCell *>(view.dequeueReusableCell(
            header ? QStringLiteral("header") : QStringLiteral("body"), path));
        cell->label->setText(prefix + QStringLiteral("%1,%2").arg(path.section).arg(path.item));
        return cell;
    }
    void didSelectItem(CollectionView &, const ItemIndexPath &path) override {
        selected.append(path);
    }
};

struct GridScene {
    GridSource source;
    QWidget window;
    CollectionView *view;
    CustomCollectionViewLayout *layout;

    // Ownership of the layout moves into the view while a raw pointer is kept for inspection. The
    // view is a child of window, so it is deleted with the scene. The constructor returns only
    // once cells are visible.
    explicit GridScene(QSize size = QSize(600, 500)) {
        auto owned = std::make_unique<CustomCollectionViewLayout>();
        layout = owned.get();
        layout->numberOfColumns = 7;
        view = new CollectionView(std::move(owned), &window);
        view->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        for (const char *id : {"header", "body"}) {
            view->registerCell(QString::fromLatin1(id),
                               [this] { return new TextCell(&source.made); });
        }
        view->setDataSource(&source);
        view->setDelegate(&source);
        view->reloadData();
        window.show();
        waitUntil([this] { return !view->visibleCells().isEmpty(); });
    }
    // Returns null for items not currently shown, as the checks for (0, 6) and (9, 1) expect.
    TextCell *cell(int section, int item) const {
        return static_cast<TextCell *>(view->cellForItem({section, item}));
    }
};
} // namespace

TEST(CollectionView, ShowsTheVisibleCellsAtTheirFrames) {
    GridScene scene;
    // Columns 0 to 5 (x < 600) and rows 0 to 8 (y < 500) of the 116 x 58 cells.
    EXPECT_EQ(scene.view->visibleCells().size(), 6 * 9);
    EXPECT_EQ(scene.view->contentSize(), QSizeF(819, 1592));
    for (CollectionViewCell *cell : scene.view->visibleCells()) {
        const ItemIndexPath path = cell->indexPath();
        EXPECT_EQ(QRectF(cell->geometry()),
                  scene.layout->layoutAttributesForItemAtIndexPath(path)->frame);
        EXPECT_EQ(static_cast<TextCell *>(cell)->label->text(),
                  QStringLiteral("%1,%2").arg(path.section).arg(path.item));
    }
    EXPECT_EQ(scene.cell(0, 6), nullptr);
    EXPECT_EQ(scene.cell(9, 1), nullptr);
}

TEST(CollectionView, ScrollingKeepsTheHeadersInViewAndReusesCells) {
    GridScene scene;
    // This is the maximum offset, 819 - 600 by 1592 - 500. Body cells shift by it, while the
    // header row stays at y 0, the header column at x 0 and the corner at the origin.
    scene.view->setContentOffset(QPointF(219, 1092));
    EXPECT_EQ(scene.view->contentOffset(), QPointF(219, 1092));
    // The far corner of the content: the last rows and columns, under the frozen bands.
    ASSERT_NE(scene.cell(26, 6), nullptr);
    EXPECT_EQ(scene.cell(26, 6)->geometry().topLeft(), QPoint(702 - 219, 1534 - 1092));
    EXPECT_EQ(scene.cell(0, 0)->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(scene.cell(0, 4)->geometry().topLeft(), QPoint(468 - 219, 0));
    EXPECT_EQ(scene.cell(20, 0)->geometry().topLeft(), QPoint(0, 1180 - 1092));
    EXPECT_EQ(scene.cell(1, 1), nullptr) << "scrolled out of view";

    // Beyond the end the offset stops at the far edge.
    scene.view->setContentOffset(QPointF(5000, 5000));
    EXPECT_EQ(scene.view->contentOffset(), QPointF(819 - 600, 1592 - 500));

    // A whole tour of the grid makes few cells beyond those on screen at once.
    visitAllCells(scene.view, [](const ItemIndexPath &, CollectionViewCell *) {});
    // Three screens' worth, 3 x 54, is the bound: a full tour staying under it shows that cells
    // are reused.
    EXPECT_LT(scene.source.made, 3 * 6 * 9);
    EXPECT_EQ(scene.cell(0, 0)->geometry().topLeft(), QPoint(0, 0));
    // visitAllCells ends at offset (0, 0), so cell (1, 1) sits at its unscrolled frame, one pitch
    // from the origin.
    EXPECT_EQ(scene.cell(1, 1)->geometry().topLeft(), QPoint(117, 59));
}

TEST(CollectionView, CellsStackByTheirZIndex) {
    GridScene scene;
    scene.view->setContentOffset(QPointF(60, 40));
    // At the top left the corner covers row 0, column 0 and the body; the bands cover the body.
    const QList<QObject *> order = scene.view->viewport()->children();
    auto level = [&](int s, int i) { return order.indexOf(scene.cell(s, i)); };
    EXPECT_GT(level(0, 0), level(0, 1));
    EXPECT_GT(level(0, 0), level(1, 0));
    EXPECT_GT(level(0, 1), level(1, 1));
    EXPECT_GT(level(1, 0), level(1, 1));
    EXPECT_EQ(scene.view->visibleCells().last(), scene.cell(0, 0));
    // What a finger touches at a point is the topmost cell there.
    QWidget *atCorner = scene.view->viewport()->childAt(QPoint(100, 50));
    EXPECT_TRUE(atCorner == scene.cell(0, 0) || atCorner->parentWidget() == scene.cell(0, 0));
    QWidget *atBand = scene.view->viewport()->childAt(QPoint(300, 50));
    EXPECT_TRUE(atBand == scene.cell(0, 3) || atBand->parentWidget() == scene.cell(0, 3));
}

TEST(CollectionView, ATapSelectsTheCellUnderItButNotItsButtonsOrADrag) {
    GridScene scene;
    TextCell *cell = scene.cell(2, 3);
    tap(scene.view->viewport(), cell->geometry().center());
    EXPECT_EQ(scene.source.selected, (QList<ItemIndexPath>{{2, 3}}));

    tap(cell->button);
    EXPECT_EQ(scene.source.selected.size(), 1) << "the button takes its own tap";

    // The release is 40 points from the press, so the gesture counts as a drag, not a tap.
    const QPoint start = scene.cell(3, 3)->geometry().center();
    QTest::mousePress(scene.view->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseRelease(scene.view->viewport(), Qt::LeftButton, {}, start + QPoint(40, 0));
    EXPECT_EQ(scene.source.selected.size(), 1) << "a drag is no tap";
}

TEST(CollectionView, TouchScrollsBothWays) {
    GridScene scene;
    QPointingDevice *touchscreen = QTest::createTouchDevice();
    QWidget *viewport = scene.view->viewport();
    // Twenty moves of (8, 12) drag the finger 160 by 240 up and left, which scrolls the content
    // right and down. The wait asks for less than that distance.
    QPoint finger(400, 400);
    QTest::touchEvent(viewport, touchscreen).press(0, finger, viewport);
    for (int i = 0; i < 20; ++i) {
        finger -= QPoint(8, 12);
        QTest::touchEvent(viewport, touchscreen).move(0, finger, viewport);
        QTest::qWait(10);
    }
    QTest::touchEvent(viewport, touchscreen).release(0, finger, viewport);
    ASSERT_TRUE(waitUntil([&] {
        return scene.view->contentOffset().x() > 50 && scene.view->contentOffset().y() > 80;
    })) << scene.view->contentOffset().x()
        << "," << scene.view->contentOffset().y();
    // Wherever the content comes to rest, the corner is at the top left.
    settle(1500);
    EXPECT_EQ(scene.cell(0, 0)->geometry().topLeft(), QPoint(0, 0));
}

TEST(CollectionView, AReloadAsksForTheCellsAgainAndKeepsTheBuiltFrames) {
    GridScene scene;
    scene.view->setContentOffset(QPointF(100, 100));
    CollectionViewLayoutAttributes *stored =
        scene.layout->layoutAttributesForItemAtIndexPath({5, 5});
    const QRectF before = stored->frame;
    scene.source.prefix = QStringLiteral("new ");
    scene.view->reloadData();
    // With the same counts, a reload asks the source for cells again but keeps the same attributes
    // object and frame.
    EXPECT_EQ(scene.layout->layoutAttributesForItemAtIndexPath({5, 5}), stored);
    EXPECT_EQ(stored->frame, before);
    EXPECT_EQ(scene.cell(5, 5)->label->text(), QStringLiteral("new 5,5"));
    EXPECT_EQ(scene.cell(0, 0)->geometry().topLeft(), QPoint(0, 0));

    scene.source.sections = 3;
    scene.view->reloadData();
    EXPECT_EQ(scene.layout->itemAttributes.size(), 3u);
    // x stays at 100, and at that offset columns 0 to 5 are in view. Three rows of 59 fit in 500,
    // so y drops to 0.
    EXPECT_EQ(scene.view->contentOffset(), QPointF(100, 0)) << "3 rows are shorter than the view";
    EXPECT_EQ(scene.view->visibleCells().size(), 3 * 6);
    EXPECT_EQ(scene.cell(0, 0)->geometry().topLeft(), QPoint(0, 0));
}

TEST(CollectionView, FlowLayoutWrapsItemsIntoRows) {
    struct Source : CollectionViewDataSource {
        int made = 0;
        int numberOfItemsInSection(CollectionView &, int) override { return 10; }
        CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &path) override {
            return view.dequeueReusableCell(QStringLiteral("item"), path);
        }
    } source;
    auto owned = std::make_unique<CollectionViewFlowLayout>();
    CollectionViewFlowLayout *flow = owned.get();
    flow->itemSize = QSizeF(100, 50);
    flow->minimumInteritemSpacing = 10;
    flow->minimumLineSpacing = 10;
    flow->sectionInset = QMarginsF(5, 5, 5, 5);
    QWidget window;
    window.resize(330, 400);
    auto *view = new CollectionView(std::move(owned), &window);
    view->setGeometry(0, 0, 330, 400);
    view->registerCell(QStringLiteral("item"), [&] {
        ++source.made;
        return new CollectionViewCell;
    });
    view->setDataSource(&source);
    view->reloadData();
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view->visibleCells().size() == 10; }));
    // Three to a row: 5 + 3 x 100 + 2 x 10 + 5 = 330.
    EXPECT_EQ(view->cellForItem({0, 2})->geometry(), QRect(225, 5, 100, 50));
    EXPECT_EQ(view->cellForItem({0, 3})->geometry(), QRect(5, 65, 100, 50));
    EXPECT_EQ(view->cellForItem({0, 9})->geometry(), QRect(5, 185, 100, 50));
    EXPECT_EQ(view->contentSize(), QSizeF(330, 240));

    // Scrolling alone does not lay out again; a new width does.
    window.resize(450, 400);
    view->setGeometry(0, 0, 450, 400);
    // At 450 points four items fit in a row (440), so item 3 moves up to the first row at 5 + 3 x
    // 110 = 335.
    EXPECT_EQ(view->cellForItem({0, 3})->geometry(), QRect(335, 5, 100, 50));
}
