/*
 * Shows the items of a layout as reusable cell widgets inside a scroll area whose scroll bars are
 * hidden and only hold the content offset. reloadData caches the data source's counts and marks
 * the layout invalid; each pass of layoutSubviews then asks the layout which items meet the
 * visible rectangle, keeps cells already shown, queues the cells that left for reuse, asks the
 * data source for the rest, places them and stacks them by z-index. Scrolling and resizing go
 * through boundsChanged, which decides whether the layout must be prepared again before the pass.
 * Mouse presses feed both the touch scroller, for drags and flicks, and the tap test that selects
 * items; wheel notches snap the offset to the layout's scroll step.
 */
#include "platform/ui/lists/CollectionView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vendara {

namespace {
// Manhattan distance in pixels between press and release past which a release is no tap: a press
// at (10, 10) and a release at (16, 15) gives 11, so nothing is selected.
constexpr int TapSlop = 10;

// Paints the view's border above its cells and lets every touch through.
class BorderView : public QWidget {
public:
    BorderView(CollectionView *view)
        : QWidget(view)
        , m_view(view) {
        // The overlay is a child of the scroll area stacked above the viewport, so presses must
        // pass through it to reach the viewport and the cells.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const qreal width = m_view->borderWidth();
        if (width <= 0) {
            return;
        }
        QPainter painter(this);
        QPen pen(m_view->borderColor(), width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The border lies inside the view's edges.
        const qreal half = width / 2.0;
        // With a width of 4, a 100×60 view is stroked along (2, 2)–(98, 58), so the pen covers
        // pixels 0–4 and 96–100 on each axis.
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }

private:
    CollectionView *m_view;
};

// A frame in view coordinates, its edges on whole pixels so that neighbours tile exactly.
QRect pixelRect(const QRectF &frame) {
    // Each edge is rounded on its own rather than the position and the size: frames at x 0 and x
    // 33.4, each 33.4 wide, become 0–33 and 33–67, meeting with no gap or overlap.
    const int left = int(std::lround(frame.left()));
    const int top = int(std::lround(frame.top()));
    const int right = int(std::lround(frame.right()));
    const int bottom = int(std::lround(frame.bottom()));
    return QRect(left, top, right - left, bottom - top);
}
} // namespace

CollectionViewCell::CollectionViewCell(QWidget *parent)
    : QWidget(parent) {
    // Not the viewport's Base role: labels in a cell write in WindowText, as elsewhere.
    setBackgroundRole(QPalette::Window);
}

void CollectionViewCell::setBackgroundColor(const QColor &color) {
    m_backgroundColor = color;
    update();
}

void CollectionViewCell::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void CollectionViewCell::paintEvent(QPaintEvent *) {
    // The default colour is invalid, so a cell paints nothing and the viewport's colour shows
    // through it.
    if (m_backgroundColor.isValid()) {
        QPainter(this).fillRect(rect(), m_backgroundColor);
    }
}

CollectionView::CollectionView(std::unique_ptr<CollectionViewLayout> layout, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_layout(std::move(layout)) {
    setFrameShape(QFrame::NoFrame);
    // The bars never show; their values are the content offset and their ranges keep it within the
    // content.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport paints the colour that setBackgroundColor puts in both its Base and Window
    // roles.
    viewport()->setAutoFillBackground(true);
    setBackgroundColor(Qt::white);
    m_layout->setCollectionView(this);
    m_borderView = new BorderView(this);
    // Keeps the border above the viewport and so above every cell.
    m_borderView->raise();
    // A finger scrolls the content with momentum, in both directions; the mouse drives the
    // same scroller from the view's own mouse handlers, so a press on a cell's button stays
    // the button's.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    // Timestamps handed to the scroller are milliseconds since construction.
    m_inputClock.start();
}

CollectionView::~CollectionView() {
    // Cells go with the viewport; the layout must not be asked about them afterwards.
    m_layout->setCollectionView(nullptr);
}

void CollectionView::registerCell(const QString &reuseIdentifier, CellFactory factory) {
    // A second factory for the same identifier replaces the first.
    m_factories.insert(reuseIdentifier, std::move(factory));
}

CollectionViewCell *CollectionView::dequeueReusableCell(const QString &reuseIdentifier,
                                                        const ItemIndexPath &indexPath) {
    CollectionViewCell *cell = nullptr;
    QList<CollectionViewCell *> &waiting = m_waiting[reuseIdentifier];
    // The most recently queued cell of the identifier comes back first; only reused cells get
    // prepareForReuse, new ones do not.
    if (!waiting.isEmpty()) {
        cell = waiting.takeLast();
        cell->prepareForReuse();
    } else {
        const auto factory = m_factories.constFind(reuseIdentifier);
        // A factory that returns nullptr fails the dequeue just as an unknown identifier does.
        if (factory == m_factories.constEnd() || !(cell = (*factory)())) {
            return nullptr;
        }
        cell->setParent(viewport());
        // The identifier stamped here is what lets enqueue file the cell for reuse instead of
        // deleting it.
        cell->m_reuseIdentifier = reuseIdentifier;
    }
    cell->m_indexPath = indexPath;
    return cell;
}

int CollectionView::numberOfItemsInSection(int section) const {
    // A section outside the counts of the last reload has no items.
    return section >= 0 && section < int(m_itemCounts.size()) ? m_itemCounts[size_t(section)] : 0;
}

QRectF CollectionView::frame() const {
    return QRectF(geometry());
}

QPointF CollectionView::contentOffset() const {
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CollectionView::setContentOffset(const QPointF &offset) {
    // Each axis is set on its own and the bar clamps the value to its range, so a diagonal move
    // can run two layout passes, one per changed axis.
    horizontalScrollBar()->setValue(int(std::lround(offset.x())));
    verticalScrollBar()->setValue(int(std::lround(offset.y())));
}

CollectionViewCell *CollectionView::cellForItem(const ItemIndexPath &indexPath) const {
    return m_visible.value(indexPath);
}

QList<CollectionViewCell *> CollectionView::visibleCells() const {
    // Kept sorted by layoutSubviews, bottom to top.
    return m_stack;
}

void CollectionView::setBorder(qreal width, const QColor &color) {
    m_borderWidth = width;
    m_borderColor = color;
    m_borderView->update();
}

void CollectionView::setBackgroundColor(const QColor &color) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    viewport()->setPalette(palette);
}

void CollectionView::setBackgroundView(QWidget *view) {
    delete m_backgroundView;
    m_backgroundView = view;
    if (view) {
        // The view follows the viewport's size in resizeEvent and is lowered so every cell stays
        // above it.
        view->setParent(viewport());
        view->setGeometry(viewport()->rect());
        view->lower();
        view->show();
    }
}

void CollectionView::reloadData() {
    m_itemCounts.clear();
    if (m_dataSource) {
        // Negative counts from the data source are treated as empty.
        const int sections = std::max(0, m_dataSource->numberOfSections(*this));
        for (int s = 0; s < sections; ++s) {
            m_itemCounts.push_back(std::max(0, m_dataSource->numberOfItemsInSection(*this, s)));
        }
    }
    // Every shown cell is given up; cells without a reuse identifier are deleted, the rest wait
    // for dequeue on the next pass.
    for (CollectionViewCell *cell : std::as_const(m_stack)) {
        enqueue(cell);
    }
    m_visible.clear();
    m_stack.clear();
    m_selected.clear();
    // Forces prepareLayout on the next pass, since the counts the layout reads may have changed.
    m_layoutInvalid = true;
    setNeedsLayout();
}

void CollectionView::setAllowsMultipleSelection(bool allows) {
    m_multipleSelection = allows;
    if (!allows && m_selected.size() > 1) {
        // The most recently selected item survives: a selection of A, B, C becomes C alone.
        m_selected = {m_selected.last()};
        showSelection();
    }
}

bool CollectionView::isItemSelected(const ItemIndexPath &indexPath) const {
    return m_selected.contains(indexPath);
}

void CollectionView::selectItem(const ItemIndexPath &indexPath) {
    // Items outside the counts of the last reload are ignored; selecting an already selected item
    // adds no duplicate.
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.item < 0 ||
        indexPath.item >= numberOfItemsInSection(indexPath.section)) {
        return;
    }
    if (!m_multipleSelection) {
        m_selected.clear();
    }
    if (!m_selected.contains(indexPath)) {
        m_selected.append(indexPath);
    }
    showSelection();
}

void CollectionView::deselectItem(const ItemIndexPath &indexPath) {
    if (m_selected.removeAll(indexPath) > 0) {
        showSelection();
    }
}

void CollectionView::showSelection() {
    // Only shown cells are updated; a cell that comes into view later takes its state when
    // layoutSubviews places it.
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        it.value()->setSelected(m_selected.contains(it.key()));
    }
}

QList<ItemIndexPath> CollectionView::indexPathsForVisibleItems() const {
    QList<ItemIndexPath> items;
    items.reserve(m_stack.size());
    for (const CollectionViewCell *cell : m_stack) {
        items.append(cell->m_indexPath);
    }
    return items;
}

void CollectionView::scrollToItemCenteredHorizontally(const ItemIndexPath &indexPath,
                                                      bool animated) {
    // Brings the layout's frames and the content size up to date before reading them.
    layoutIfNeeded();
    const CollectionViewLayoutAttributes *item =
        m_layout->layoutAttributesForItemAtIndexPath(indexPath);
    if (!item) {
        return;
    }
    const qreal maxX = std::max(0.0, m_contentSize.width() - viewport()->width());
    // Content 1000 wide in a 300-wide view, item centre at 900: 900 − 150 = 750, clamped to the
    // far end 700.
    const qreal x = std::clamp(item->frame.center().x() - viewport()->width() / 2.0, 0.0, maxX);
    const QPointF target(x, contentOffset().y());
    // A scroll still running is stopped so that two animations never drive the offset at once.
    if (m_scrollAnimation) {
        m_scrollAnimation->stop();
        m_scrollAnimation->deleteLater();
    }
    if (!animated) {
        setContentOffset(target);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(contentOffset());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setContentOffset(value.toPointF()); });
    m_scrollAnimation = animation;
    // The animation deletes itself when it ends, and the guarded pointer then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CollectionView::layoutIfNeeded() {
    if (m_needsLayout) {
        layoutSubviews();
    }
}

void CollectionView::setNeedsLayout() {
    m_needsLayout = true;
    // A hidden view waits until it is shown at its real size.
    if (isVisible()) {
        layoutSubviews();
    }
}

void CollectionView::boundsChanged() {
    // During a pass, updateScrollRanges can pull the offset back; the pass notes it and rechecks
    // the layout itself instead of starting a nested pass.
    if (m_inLayout) {
        m_scrolledInLayout = true;
        return;
    }
    const QRectF bounds(contentOffset(), QSizeF(viewport()->size()));
    if (m_layout->shouldInvalidateLayoutForBoundsChange(bounds)) {
        m_layoutInvalid = true;
    }
    // Even when the layout stays valid, the cells must be placed again for the new offset.
    setNeedsLayout();
}

void CollectionView::scrollContentsBy(int, int) {
    // Scrolled amounts are ignored: layoutSubviews places every cell from the current offset.
    boundsChanged();
}

void CollectionView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    m_borderView->setGeometry(rect());
    if (m_backgroundView) {
        m_backgroundView->setGeometry(viewport()->rect());
    }
    // Ranges are updated first so the offset is clamped to the new size before the layout sees the
    // bounds.
    updateScrollRanges();
    boundsChanged();
}

void CollectionView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    // Runs the pass that setNeedsLayout put off while the view was hidden.
    layoutIfNeeded();
}

void CollectionView::updateScrollRanges() {
    const QSize visible = viewport()->size();
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setPageStep(visible.height());
    horizontalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(m_contentSize.width())) - visible.width()));
    verticalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(m_contentSize.height())) - visible.height()));
}

void CollectionView::layoutSubviews() {
    // Cells shown or moved during a pass can call back into layout; a nested pass is dropped.
    if (m_inLayout) {
        return;
    }
    m_inLayout = true;
    m_needsLayout = false;
    if (m_layoutInvalid) {
        m_layoutInvalid = false;
        m_scrolledInLayout = false;
        m_layout->prepareLayout();
        m_contentSize = m_layout->collectionViewContentSize();
        updateScrollRanges();
        // A smaller content can pull the offset back; the layout sees the new bounds.
        if (m_scrolledInLayout && m_layout->shouldInvalidateLayoutForBoundsChange(
                                      QRectF(contentOffset(), QSizeF(viewport()->size())))) {
            m_layout->prepareLayout();
        }
    }
    const QPointF offset = contentOffset();
    const QRectF visible(offset, QSizeF(viewport()->size()));
    const std::vector<CollectionViewLayoutAttributes *> attributes =
        m_layout->layoutAttributesForElementsInRect(visible);

    // After the swap, previous holds last pass's cells; those still wanted move back into
    // m_visible, and what remains has left the view.
    QHash<ItemIndexPath, CollectionViewCell *> previous;
    previous.swap(m_visible);
    m_visible.reserve(qsizetype(attributes.size()));
    std::vector<const CollectionViewLayoutAttributes *> missing;
    for (const CollectionViewLayoutAttributes *item : attributes) {
        if (CollectionViewCell *cell = previous.take(item->indexPath)) {
            m_visible.insert(item->indexPath, cell);
        } else {
            missing.push_back(item);
        }
    }
    // Cells that left the view wait for reuse before new ones are asked for.
    for (CollectionViewCell *cell : std::as_const(previous)) {
        enqueue(cell);
    }
    // The stacking order is rebuilt when cells come or go, and below also when a z-index changes.
    bool restack = !missing.empty() || !previous.isEmpty();
    for (const CollectionViewLayoutAttributes *item : missing) {
        CollectionViewCell *cell =
            m_dataSource ? m_dataSource->cellForItem(*this, item->indexPath) : nullptr;
        // A cell made here has no reuse identifier, so once it leaves view enqueue deletes it
        // instead of keeping it.
        if (!cell) {
            // No cell from the data source: the place stays empty.
            cell = new CollectionViewCell(viewport());
        }
        // Set even for cells the data source built without dequeueing, so hit tests and the
        // selection see the right item.
        cell->m_indexPath = item->indexPath;
        cell->setSelected(m_selected.contains(item->indexPath));
        m_visible.insert(item->indexPath, cell);
    }
    for (const CollectionViewLayoutAttributes *item : attributes) {
        CollectionViewCell *cell = m_visible.value(item->indexPath);
        // Content coordinates become viewport coordinates: a frame at x 400 with the offset at 350
        // sits at x 50.
        const QRect geometry = pixelRect(item->frame.translated(-offset));
        // Geometry is set only on change, sparing the cell needless move and resize events.
        if (cell->geometry() != geometry) {
            cell->setGeometry(geometry);
        }
        if (cell->m_zIndex != item->zIndex()) {
            cell->m_zIndex = item->zIndex();
            restack = true;
        }
        if (cell->isHidden()) {
            cell->show();
        }
    }
    if (restack) {
        m_stack = m_visible.values();
        // Ordered by z-index, then section, then item; raising each in turn leaves the last one on
        // top.
        std::stable_sort(m_stack.begin(), m_stack.end(),
                         [](const CollectionViewCell *a, const CollectionViewCell *b) {
                             if (a->m_zIndex != b->m_zIndex) {
                                 return a->m_zIndex < b->m_zIndex;
                             }
                             if (a->m_indexPath.section != b->m_indexPath.section) {
                                 return a->m_indexPath.section < b->m_indexPath.section;
                             }
                             return a->m_indexPath.item < b->m_indexPath.item;
                         });
        for (CollectionViewCell *cell : std::as_const(m_stack)) {
            cell->raise();
        }
    }
    m_inLayout = false;
}

void CollectionView::enqueue(CollectionViewCell *cell) {
    cell->hide();
    // Cells without an identifier can never be dequeued, so they are deleted rather than kept.
    if (cell->m_reuseIdentifier.isEmpty()) {
        cell->deleteLater();
        return;
    }
    m_waiting[cell->m_reuseIdentifier].append(cell);
}

CollectionViewCell *CollectionView::cellAt(const QPoint &viewportPoint) const {
    // Walks from the top of the stack down, so overlapping cells give the one drawn on top; hidden
    // cells are skipped.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->geometry().contains(viewportPoint)) {
            return *it;
        }
    }
    return nullptr;
}

bool CollectionView::feedScroller(QScroller::Input input, QMouseEvent *event) {
    // Mice only: touches reach the scroller as touches.
    if (event->source() != Qt::MouseEventNotSynthesized) {
        return false;
    }
    QScroller *scroller = QScroller::scroller(viewport());
    return scroller->handleInput(input, event->position(), m_inputClock.elapsed());
}

void CollectionView::mousePressEvent(QMouseEvent *event) {
    // Every left press reaches the scroller, on a cell or not, so a drag that starts on a cell
    // still scrolls.
    if (event->button() == Qt::LeftButton) {
        feedScroller(QScroller::InputPress, event);
    }
    m_pressPoint = event->position().toPoint();
    // Other buttons never start a tap; m_pressedItem keeps an old value then, but m_pressOnCell is
    // false and guards it.
    CollectionViewCell *cell = event->button() == Qt::LeftButton ? cellAt(m_pressPoint) : nullptr;
    m_pressOnCell = cell != nullptr;
    if (cell) {
        m_pressedItem = cell->m_indexPath;
    }
    event->accept();
}

void CollectionView::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton) {
        feedScroller(QScroller::InputMove, event);
    }
    event->accept();
}

void CollectionView::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The state is read before the release is fed, since the release itself changes it.
    const QScroller::State before = QScroller::scroller(viewport())->state();
    feedScroller(QScroller::InputRelease, event);
    if (!m_pressOnCell) {
        return;
    }
    // The scroller was dragging or flicking at release, so the content moved under the press.
    if (before == QScroller::Dragging || before == QScroller::Scrolling) {
        m_pressOnCell = false; // the content moved under the finger: no tap
        return;
    }
    m_pressOnCell = false;
    const QPoint point = event->position().toPoint();
    if ((point - m_pressPoint).manhattanLength() > TapSlop) {
        return;
    }
    CollectionViewCell *cell = cellAt(point);
    // The release must land on the same item that was pressed.
    if (!cell || cell->m_indexPath != m_pressedItem) {
        return;
    }
    const ItemIndexPath item = m_pressedItem;
    // With multiple selection a tap toggles; with single selection a tap on the selected item
    // selects it again and tells the delegate again. The delegate hears after the selection has
    // changed.
    if (m_multipleSelection && isItemSelected(item)) {
        deselectItem(item);
        if (m_delegate) {
            m_delegate->didDeselectItem(*this, item);
        }
        return;
    }
    selectItem(item);
    if (m_delegate) {
        m_delegate->didSelectItem(*this, item);
    }
}

void CollectionView::wheelEvent(QWheelEvent *event) {
    const QSizeF step = m_layout->scrollStep();
    const QPointF before = contentOffset();
    QPointF target = before;
    if (!event->pixelDelta().isNull()) {
        // A touchpad: the content follows the fingers.
        QPointF delta = -QPointF(event->pixelDelta());
        // A vertical swipe over content that cannot scroll down scrolls it across instead.
        if (delta.x() == 0 && verticalScrollBar()->maximum() == 0) {
            delta = QPointF(delta.y(), 0);
        }
        target += delta;
        m_wheelRemainder = {};
    } else {
        // A wheel: each notch (120 eighths of a degree) moves to the next whole row or column,
        // so that rows line up under the pinned header.
        m_wheelRemainder += event->angleDelta();
        // Division truncates toward zero and the rest is kept, so two events of 60 make one notch,
        // and −180 gives one notch with −60 left over.
        int across = m_wheelRemainder.x() / 120, down = m_wheelRemainder.y() / 120;
        m_wheelRemainder -= QPoint(across * 120, down * 120);
        // A vertical wheel over content that cannot scroll down moves it across.
        if (across == 0 && verticalScrollBar()->maximum() == 0) {
            std::swap(across, down);
        }
        if (across != 0 && step.width() > 0) {
            // Snaps to the step: offset 130, step 50, one notch down (down = −1) gives (round(2.6)
            // + 1) × 50 = 200.
            target.setX((std::round(before.x() / step.width()) - across) * step.width());
        }
        if (down != 0 && step.height() > 0) {
            target.setY((std::round(before.y() / step.height()) - down) * step.height());
        }
    }
    setContentOffset(target);
    // Wheel turns past an end go on to the view behind.
    event->setAccepted(contentOffset() != before || target == before);
}

} // namespace vendara
