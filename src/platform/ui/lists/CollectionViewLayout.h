#pragma once

#include <QHashFunctions>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <vector>

namespace vendara {

// One item of a collection view: its section and its number within the section.
struct ItemIndexPath {
    int section = 0;
    int item = 0;
    bool operator==(const ItemIndexPath &) const = default;
};

inline size_t qHash(const ItemIndexPath &path, size_t seed = 0) {
    return qHashMulti(seed, path.section, path.item);
}

// Where one item's cell goes, in the content's coordinates, and how it stacks: a higher
// z-index draws on top of a lower one.
class CollectionViewLayoutAttributes {
public:
    CollectionViewLayoutAttributes() = default;
    explicit CollectionViewLayoutAttributes(ItemIndexPath indexPath)
        : indexPath(indexPath) {}

    int zIndex() const { return m_zIndex; }
    void setZIndex(int zIndex) { m_zIndex = zIndex; }

    ItemIndexPath indexPath;
    QRectF frame;

private:
    int m_zIndex = 0;
};

// What a layout reads from the collection view it lays out. The collection view is one; a
// layout's own tests can give it another.
class CollectionViewLayoutHost {
public:
    virtual ~CollectionViewLayoutHost() = default;
    virtual int numberOfSections() const = 0;
    virtual int numberOfItemsInSection(int section) const = 0;
    // The view's frame; layouts use its size.
    virtual QRectF frame() const = 0;
    // The scroll position: the content point at the view's top left corner.
    virtual QPointF contentOffset() const = 0;
};

// Arranges the cells of a collection view. The view calls prepareLayout before a layout pass
// whenever the layout was invalidated (a reload, or a bounds change the layout asked for),
// then asks for the attributes of the items in the visible rectangle.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    CollectionViewLayoutHost *collectionView() const { return m_collectionView; }
    // Called by the collection view that adopts the layout.
    void setCollectionView(CollectionViewLayoutHost *collectionView) {
        m_collectionView = collectionView;
    }

    virtual void prepareLayout() {}
    virtual QSizeF collectionViewContentSize() const = 0;
    // The stored attributes of one item, or nullptr for an item the layout does not know.
    virtual CollectionViewLayoutAttributes *
    layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) = 0;
    // Every item whose frame intersects `rect`, in a new list.
    virtual std::vector<CollectionViewLayoutAttributes *>
    layoutAttributesForElementsInRect(const QRectF &rect) = 0;
    // Whether a change of the visible rectangle (scrolling, resizing) invalidates the layout.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF &newBounds) const {
        return false;
    }
    // How far one notch of the wheel scrolls: a row down, a column across. By default the
    // size of the first item.
    virtual QSizeF scrollStep();

private:
    CollectionViewLayoutHost *m_collectionView = nullptr;
};

// Items in rows from left to right, wrapping to the next row, rows from top to bottom; each
// section starts a new row. Scrolling horizontally, the same with the axes swapped: items in
// columns from top to bottom, columns from left to right (a single row of chips when the items
// are as high as the view). Sizes come from `sizeForItem` (else `itemSize`).
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    enum class ScrollDirection { Vertical, Horizontal };
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    QSizeF itemSize{50, 50};
    std::function<QSizeF(const ItemIndexPath &)> sizeForItem;
    qreal minimumInteritemSpacing = 10;
    qreal minimumLineSpacing = 10;
    QMarginsF sectionInset;

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    CollectionViewLayoutAttributes *
    layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) override;
    std::vector<CollectionViewLayoutAttributes *>
    layoutAttributesForElementsInRect(const QRectF &rect) override;
    // Sizes may depend on the view's size: a new size lays out again, scrolling does not.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF &newBounds) const override;
    // The first item and the spacing after it.
    QSizeF scrollStep() override;

private:
    std::vector<std::vector<CollectionViewLayoutAttributes>> m_attributes;
    QSizeF m_contentSize{0, 0};
    QSizeF m_preparedFor;
};

} // namespace vendara
