#pragma once

#include "platform/ui/lists/CollectionViewLayout.h"

#include <QSizeF>

#include <vector>

namespace vendara {

// A grid of equal cells, one section per row and one item per column, whose first row and
// first column stay in view while the content scrolls both ways (a frozen header row and
// header column). Frames are built once per change of the section count; every scroll step
// only moves the first row and column to the scroll position.
class CustomCollectionViewLayout : public CollectionViewLayout {
public:
    // Cells per row; the owner sets it before the first layout pass.
    int numberOfColumns = 0;
    // Both pin the band to the scroll position; with the flag off the band scrolls away.
    bool shouldPinFirstColumn = true;
    bool shouldPinFirstRow = true;
    // One row per section, one entry per column, in column order.
    std::vector<std::vector<CollectionViewLayoutAttributes>> itemAttributes;
    // One cell size per column; all equal.
    std::vector<QSizeF> itemsSize;
    QSizeF contentSize{0, 0};

    // Stacking orders: the corner above both bands, the bands above the body.
    static constexpr int CornerZIndex = 1024;
    static constexpr int HeaderZIndex = 1023;

    // Builds when the number of sections differs from the built rows, else re-pins.
    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override { return contentSize; }
    // The stored attributes; nullptr outside the built grid.
    CollectionViewLayoutAttributes *
    layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) override;
    // Section by section, in column order: every stored frame that meets `rect`.
    std::vector<CollectionViewLayoutAttributes *>
    layoutAttributesForElementsInRect(const QRectF &rect) override;
    // Every scroll step moves the frozen bands.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF &) const override { return true; }
    // One row or column of the grid, with the point between cells.
    QSizeF scrollStep() override;

private:
    void rebuildAttributes();
    void measureItemSizes();
};

} // namespace vendara
