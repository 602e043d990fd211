#pragma once

#include "platform/ui/lists/CollectionViewLayout.h"

#include <functional>
#include <vector>

namespace vendara {

// The strip of titles: one row, left to right, each item as wide as `width` says, scrolling
// sideways when it is wider than the screen.
class TitleStripLayout : public CollectionViewLayout {
public:
    explicit TitleStripLayout(std::function<qreal(int item)> width);

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    CollectionViewLayoutAttributes *
    layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) override;
    std::vector<CollectionViewLayoutAttributes *>
    layoutAttributesForElementsInRect(const QRectF &rect) override;
    bool shouldInvalidateLayoutForBoundsChange(const QRectF &bounds) const override;

private:
    std::function<qreal(int item)> m_width;
    std::vector<CollectionViewLayoutAttributes> m_attributes;
    QSizeF m_contentSize;
};

} // namespace vendara
