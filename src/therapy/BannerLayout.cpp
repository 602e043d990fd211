/*
 * Lays out the items of section 0 as pages in one row, each the size of the view's frame, and
 * caches their attributes in prepareLayout. The lookups return pointers into that cache, which
 * stay valid until the next prepareLayout clears it.
 */
#include "therapy/BannerLayout.h"

namespace vendara {

void BannerLayout::prepareLayout() {
    m_pages.clear();
    CollectionViewLayoutHost *view = collectionView();
    if (!view) {
        m_contentSize = {0, 0};
        return;
    }
    m_pageSize = view->frame().size();
    // Only section 0 is laid out. Example: a 320 x 200 frame with 3 items puts pages at x 0, 320
    // and 640, with content 960 x 200.
    const int count = view->numberOfSections() > 0 ? view->numberOfItemsInSection(0) : 0;
    m_pages.reserve(size_t(count));
    for (int item = 0; item < count; ++item) {
        CollectionViewLayoutAttributes page(ItemIndexPath{0, item});
        page.frame = QRectF(QPointF(item * m_pageSize.width(), 0), m_pageSize);
        m_pages.push_back(page);
    }
    m_contentSize = QSizeF(count * m_pageSize.width(), m_pageSize.height());
}

CollectionViewLayoutAttributes *
BannerLayout::layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) {
    if (indexPath.section != 0 || indexPath.item < 0 || indexPath.item >= int(m_pages.size())) {
        return nullptr;
    }
    // Points into m_pages and is valid until the next prepareLayout.
    return &m_pages[size_t(indexPath.item)];
}

std::vector<CollectionViewLayoutAttributes *>
BannerLayout::layoutAttributesForElementsInRect(const QRectF &rect) {
    std::vector<CollectionViewLayoutAttributes *> shown;
    for (CollectionViewLayoutAttributes &page : m_pages) {
        if (page.frame.left() < rect.right() && page.frame.right() > rect.left()) {
            shown.push_back(&page);
        }
    }
    return shown;
}

bool BannerLayout::shouldInvalidateLayoutForBoundsChange(const QRectF &newBounds) const {
    // Only a change of size relayouts; scrolling moves the bounds without changing them.
    return newBounds.size() != m_pageSize;
}

} // namespace vendara
