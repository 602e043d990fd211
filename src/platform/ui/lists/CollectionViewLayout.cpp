/*
 * Computes the flow layout once in prepareLayout and keeps one list of attributes per section plus
 * the content size, so the lookup methods only read those stored frames. Lookups return pointers
 * into the stored lists, which stay valid until the next prepareLayout clears them. The base
 * scroll step reads the first item's frame, so it depends on a prepared layout.
 */
#include "platform/ui/lists/CollectionViewLayout.h"

#include <algorithm>

namespace vendara {

QSizeF CollectionViewLayout::scrollStep() {
    // With no prepared layout, or no items, this is nullptr and the 44 by 44 fallback applies.
    const CollectionViewLayoutAttributes *first = layoutAttributesForItemAtIndexPath({0, 0});
    // A first item of zero size also falls back to 44 by 44.
    return first && !first->frame.isEmpty() ? first->frame.size() : QSizeF(44, 44);
}

QSizeF CollectionViewFlowLayout::scrollStep() {
    // With the default 50 by 50 items and spacing of 10, one notch moves 60 each way, the distance
    // from one line start to the next for uniform items.
    return CollectionViewLayout::scrollStep() + QSizeF(minimumInteritemSpacing, minimumLineSpacing);
}

void CollectionViewFlowLayout::prepareLayout() {
    m_attributes.clear();
    CollectionViewLayoutHost *view = collectionView();
    if (!view) {
        return;
    }
    const QSizeF bounds = view->frame().size();
    // Remembered so shouldInvalidateLayoutForBoundsChange can tell a resize from a scroll.
    m_preparedFor = bounds;
    // Worked out along "lines" (rows, or columns when scrolling horizontally): `along` is the
    // axis items follow within a line, `across` the one lines follow each other on.
    const bool horizontal = scrollDirection == ScrollDirection::Horizontal;
    auto along = [horizontal](const QSizeF &size) {
        return horizontal ? size.height() : size.width();
    };
    auto across = [horizontal](const QSizeF &size) {
        return horizontal ? size.width() : size.height();
    };
    const qreal alongStart = horizontal ? sectionInset.top() : sectionInset.left();
    const qreal alongEndInset = horizontal ? sectionInset.bottom() : sectionInset.right();
    const qreal acrossStartInset = horizontal ? sectionInset.left() : sectionInset.top();
    const qreal acrossEndInset = horizontal ? sectionInset.right() : sectionInset.bottom();
    // No item may end past this coordinate, except as described below.
    const qreal limit = along(bounds) - alongEndInset;
    qreal lineStart = 0;
    qreal extent = 0;
    // lineStart carries on from section to section, so each section begins after the previous
    // one's end inset.
    for (int s = 0; s < view->numberOfSections(); ++s) {
        std::vector<CollectionViewLayoutAttributes> section;
        lineStart += acrossStartInset;
        qreal position = alongStart;
        qreal lineDepth = 0;
        const int items = view->numberOfItemsInSection(s);
        for (int i = 0; i < items; ++i) {
            const ItemIndexPath path{s, i};
            const QSizeF size = sizeForItem ? sizeForItem(path) : itemSize;
            // The first item of a section, and the first item after a wrap, are placed even when
            // wider than the limit; 0.001 keeps rounding from wrapping an item that fits exactly.
            // Example: width 320, no insets, 50-wide items, spacing 10: positions 0, 60, 120, 180,
            // 240; the sixth at 300 would end at 350, so it wraps.
            if (i > 0 && position + along(size) > limit + 0.001) {
                lineStart += lineDepth + minimumLineSpacing;
                position = alongStart;
                lineDepth = 0;
            }
            CollectionViewLayoutAttributes attributes(path);
            attributes.frame = horizontal ? QRectF(QPointF(lineStart, position), size)
                                          : QRectF(QPointF(position, lineStart), size);
            section.push_back(attributes);
            // extent ends up as the longest line in any section, plus its end inset.
            extent = std::max(extent, position + along(size) + alongEndInset);
            position += along(size) + minimumInteritemSpacing;
            // A line is as deep as its deepest item, so shorter items leave gaps beside taller
            // ones.
            lineDepth = std::max(lineDepth, across(size));
        }
        // An empty section still adds both across insets.
        lineStart += lineDepth + acrossEndInset;
        m_attributes.push_back(std::move(section));
    }
    m_contentSize = horizontal ? QSizeF(lineStart, extent) : QSizeF(extent, lineStart);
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
    // This pointer points into m_attributes, which the next prepareLayout clears.
    return &section[size_t(indexPath.item)];
}

std::vector<CollectionViewLayoutAttributes *>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF &rect) {
    std::vector<CollectionViewLayoutAttributes *> found;
    // Linear scan of every item; results come in section order, then item order.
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
    // Only the size is compared: scrolling moves the origin only, so it keeps the layout.
    return newBounds.size() != m_preparedFor;
}

} // namespace vendara
