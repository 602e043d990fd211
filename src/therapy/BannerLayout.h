#pragma once

#include "platform/ui/lists/CollectionViewLayout.h"

#include <vector>

namespace vendara {

// One row of pages side by side, each as large as the view: a horizontally paging banner.
class BannerLayout : public CollectionViewLayout {
public:
    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    CollectionViewLayoutAttributes *
    layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) override;
    // Pages that share part of `rect` (touching edges do not count).
    std::vector<CollectionViewLayoutAttributes *>
    layoutAttributesForElementsInRect(const QRectF &rect) override;
    bool shouldInvalidateLayoutForBoundsChange(const QRectF &newBounds) const override;

private:
    std::vector<CollectionViewLayoutAttributes> m_pages;
    QSizeF m_contentSize{0, 0};
    QSizeF m_pageSize{0, 0};
};

} // namespace vendara
