/*
 * Lays out the items of a host's sections in lines that wrap at the host's width, then answers
 * lookups against that stored result. prepareLayout walks every section and item once, keeping one
 * attributes record per item in m_attributes, indexed by section then item, along with the content
 * size. The lookup methods only read that stored state, so they find nothing until prepareLayout
 * has run with a host. The pointers they return point into m_attributes and are invalid once it is
 * rebuilt.
 */
#include "CollectionViewLayout.h"

#include <algorithm>

namespace vendara {

// Uses the first item's size, or 44 by 44 when there is no first item or its frame is empty.
QSizeF CollectionViewLayout::scrollStep() {
    const CollectionViewLayoutAttributes *first = layoutAttributesForItemAtIndexPath({0, 0});
    return first && !first->frame.isEmpty() ? first->frame.size() : QSizeF(44, 44);
}

// Adds the spacings so one step moves from item to item: items of 100 by 40 with spacings 8 and 10
// give 108 by 50.
QSizeF CollectionViewFlowLayout::scrollStep() {
    return CollectionViewLayout::scrollStep() + QSizeF(minimumInteritemSpacing, minimumLineSpacing);
}

void CollectionViewFlowLayout::prepareLayout() {
    m_attributes.clear();
    CollectionViewLayoutHost *view = collectionView();
    if (!view) {
        return;
    }
    const QSizeF bounds = view->frame().size();
    m_preparedFor = bounds;
    // The limit for an item's right edge. The first item of a line is placed even when it is
    // wider, so an oversized item gets a line to itself.
    const qreal right = bounds.width() - sectionInset.right();
    qreal y = 0;
    qreal width = 0;
    for (int s = 0; s < view->numberOfSections(); ++s) {
        std::vector<CollectionViewLayoutAttributes> section;
        y += sectionInset.top();
        qreal x = sectionInset.left();
        qreal lineHeight = 0;
        const int items = view->numberOfItemsInSection(s);
        for (int i = 0; i < items; ++i) {
            const ItemIndexPath path{s, i};
            const QSizeF size = sizeForItem ? sizeForItem(path) : itemSize;
            // The 0.001 tolerance keeps an exact fit on the line: with bounds 320, insets 10 and
            // 100-wide items at spacing 0, the third ends at 310, which equals right.
            if (i > 0 && x + size.width() > right + 0.001) {
                y += lineHeight + minimumLineSpacing;
                x = sectionInset.left();
                lineHeight = 0;
            }
            CollectionViewLayoutAttributes attributes(path);
            attributes.frame = QRectF(QPointF(x, y), size);
            section.push_back(attributes);
            // Content width is the widest line's right edge plus the right inset, not the bounds
            // width.
            width = std::max(width, x + size.width() + sectionInset.right());
            x += size.width() + minimumInteritemSpacing;
            lineHeight = std::max(lineHeight, size.height());
        }
        // An empty section still adds its top and bottom insets.
        y += lineHeight + sectionInset.bottom();
        m_attributes.push_back(std::move(section));
    }
    m_contentSize = QSizeF(width, y);
}

CollectionViewLayoutAttributes *
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) {
    if (indexPath.section < 0 || indexPath.section >= int(m_attributes.size())) {
        return nullptr;
    }
    auto &section = m_attributes[size_t(indexPath.section)];
    if (indexPath.item < 0 || indexPath.item >= int(section.size())) {
        return nullptr;
    }
    return &section[size_t(indexPath.item)];
}

std::vector<CollectionViewLayoutAttributes *>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF &rect) {
    std::vector<CollectionViewLayoutAttributes *> found;
    for (auto &section : m_attributes) {
        for (CollectionViewLayoutAttributes &attributes : section) {
            if (attributes.frame.intersects(rect)) {
                found.push_back(&attributes);
            }
        }
    }
    return found;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(
    const QRectF &newBounds) const {
    // Only a size change counts, so a scroll keeps the prepared frames.
    return newBounds.size() != m_preparedFor;
}

} // namespace vendara
