#pragma once

#include "platform/ui/lists/CollectionViewLayout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScroller>
#include <QString>
#include <QVariantAnimation>

#include <functional>
#include <memory>

namespace vendara {

class CollectionView;

// A cell of a collection view. Cells are reused: one that scrolls out of view waits, hidden,
// under its reuse identifier until the data source dequeues it for another item.
class CollectionViewCell : public QWidget {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget *parent = nullptr);

    // Fills the cell behind its content; cells of the frozen bands must hide what they cover.
    void setBackgroundColor(const QColor &color);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // The item the cell shows now.
    ItemIndexPath indexPath() const { return m_indexPath; }
    int zIndex() const { return m_zIndex; }

    // Called before the cell is handed out again.
    virtual void prepareForReuse() {}

    // Whether the item the cell shows is selected; the view sets it, a cell shows it.
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class CollectionView;
    QColor m_backgroundColor;
    QString m_reuseIdentifier;
    ItemIndexPath m_indexPath;
    int m_zIndex = 0;
    bool m_selected = false;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView &) { return 1; }
    virtual int numberOfItemsInSection(CollectionView &, int section) = 0;
    // A cell from collectionView.dequeueReusableCell(identifier, indexPath), filled in.
    virtual CollectionViewCell *cellForItem(CollectionView &, const ItemIndexPath &indexPath) = 0;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void didSelectItem(CollectionView &, const ItemIndexPath &) {}
    virtual void didDeselectItem(CollectionView &, const ItemIndexPath &) {}
};

// A scrolling view of cells placed by a layout: the layout gives each item a frame in the
// content and a stacking order; the view shows only the cells whose frames meet the visible
// rectangle, reusing cells by identifier. It scrolls in both directions like the lists: a
// drag with the mouse or a finger moves the content and flicks it on with momentum, and a
// wheel notch moves it by the layout's scroll step (a row). A tap on a cell outside its
// controls selects the item.
class CollectionView : public QAbstractScrollArea, public CollectionViewLayoutHost {
    Q_OBJECT
public:
    using CellFactory = std::function<CollectionViewCell *()>;

    // The view owns the layout.
    explicit CollectionView(std::unique_ptr<CollectionViewLayout> layout,
                            QWidget *parent = nullptr);
    ~CollectionView() override;

    CollectionViewLayout *collectionViewLayout() const { return m_layout.get(); }

    void setDataSource(CollectionViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(CollectionViewDelegate *delegate) { m_delegate = delegate; }

    void registerCell(const QString &reuseIdentifier, CellFactory factory);
    // A waiting cell of that identifier, else a new one; nullptr for an unknown identifier.
    CollectionViewCell *dequeueReusableCell(const QString &reuseIdentifier,
                                            const ItemIndexPath &indexPath);

    // Asks the data source again for the counts and every visible cell; clears the selection.
    void reloadData();

    // A tap selects the item; with single selection (the default) it replaces the one
    // selected before, with multiple selection a tap on a selected item deselects it.
    bool allowsMultipleSelection() const { return m_multipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    // In the order they were selected.
    QList<ItemIndexPath> indexPathsForSelectedItems() const { return m_selected; }
    bool isItemSelected(const ItemIndexPath &indexPath) const;
    // As a tap would, without the delegate's calls.
    void selectItem(const ItemIndexPath &indexPath);
    void deselectItem(const ItemIndexPath &indexPath);

    // CollectionViewLayoutHost: counts as of the last reload, the view's frame and offset.
    int numberOfSections() const override { return int(m_itemCounts.size()); }
    int numberOfItemsInSection(int section) const override;
    QRectF frame() const override;
    QPointF contentOffset() const override;

    // Kept between (0, 0) and the far end of the content.
    void setContentOffset(const QPointF &offset);
    QSizeF contentSize() const { return m_contentSize; }

    // The cell shown for an item, or nullptr when the item is not in view.
    CollectionViewCell *cellForItem(const ItemIndexPath &indexPath) const;
    // Shown cells from bottom to top of the stacking order.
    QList<CollectionViewCell *> visibleCells() const;
    // Items whose cells show now, in the order of visibleCells().
    QList<ItemIndexPath> indexPathsForVisibleItems() const;
    // Scrolls so that the item's frame is centred horizontally in the view (as far as the
    // content allows); an animated scroll takes 0.3 s.
    void scrollToItemCenteredHorizontally(const ItemIndexPath &indexPath, bool animated);

    // A border drawn over the edges of the view, above the cells.
    void setBorder(qreal width, const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    // Shows between cells where the layout leaves gaps.
    void setBackgroundColor(const QColor &color);
    // Shown behind the cells over the whole view and not scrolled (an empty-list message, for
    // one); owned by the view.
    void setBackgroundView(QWidget *view);
    QWidget *backgroundView() const { return m_backgroundView; }

    // Runs a pending layout pass now.
    void layoutIfNeeded();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void boundsChanged();
    void setNeedsLayout();
    void layoutSubviews();
    void enqueue(CollectionViewCell *cell);
    void updateScrollRanges();
    CollectionViewCell *cellAt(const QPoint &viewportPoint) const;
    void showSelection();
    // Hands a mouse event to the touch scroller, so that a mouse drag scrolls and flicks.
    bool feedScroller(QScroller::Input input, QMouseEvent *event);

    std::unique_ptr<CollectionViewLayout> m_layout;
    CollectionViewDataSource *m_dataSource = nullptr;
    CollectionViewDelegate *m_delegate = nullptr;
    QHash<QString, CellFactory> m_factories;
    QHash<QString, QList<CollectionViewCell *>> m_waiting;
    QHash<ItemIndexPath, CollectionViewCell *> m_visible;
    QList<CollectionViewCell *> m_stack; // visible cells, bottom to top
    std::vector<int> m_itemCounts;
    QSizeF m_contentSize{0, 0};
    QWidget *m_borderView = nullptr;
    QPointer<QWidget> m_backgroundView;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    bool m_layoutInvalid = true;
    bool m_needsLayout = true;
    bool m_inLayout = false;
    bool m_scrolledInLayout = false;
    QList<ItemIndexPath> m_selected;
    bool m_multipleSelection = false;
    QPoint m_pressPoint;
    ItemIndexPath m_pressedItem;
    bool m_pressOnCell = false;
    QPointer<QVariantAnimation> m_scrollAnimation;
    QPoint m_wheelRemainder; // eighths of a degree not yet scrolled
    QElapsedTimer m_inputClock;
};

} // namespace vendara
