/*
 * Lays out the items of section 0 in one row. prepareLayout rebuilds every frame from the width
 * function, and both lookups hand out pointers into that vector, so those pointers hold only until
 * the next prepareLayout.
 */
#include "timeline/TitleStripLayout.h"

#include "platform/ui/lists/CollectionView.h"

namespace vendara {

TitleStripLayout::TitleStripLayout(std::function<qreal(int item)> width)
    : m_width(std::move(width)) {}

void TitleStripLayout::prepareLayout() {
    m_attributes.clear();
    // Starts 16 in; for example, widths 80 and 100 give frames at x = 16 and 96, and a content
    // width of 212.
    qreal x = 16;
    // With no sections there are no items, and any section after 0 is never laid out.
    const int count =
        collectionView()->numberOfSections() ? collectionView()->numberOfItemsInSection(0) : 0;
    // Every title is as tall as the strip.
    const qreal height = collectionView()->frame().height();
    for (int item = 0; item < count; ++item) {
        CollectionViewLayoutAttributes attributes(ItemIndexPath{0, item});
        attributes.frame = QRectF(x, 0, m_width(item), height);
        x += attributes.frame.width();
        m_attributes.push_back(attributes);
    }
    m_contentSize = QSizeF(x + 16, height);
}

CollectionViewLayoutAttributes *
TitleStripLayout::layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) {
    // Other sections and out-of-range items get null.
    if (indexPath.section != 0 || indexPath.item < 0 ||
        indexPath.item >= int(m_attributes.size())) {
        return nullptr;
    }
    return &m_attributes[size_t(indexPath.item)];
}

std::vector<CollectionViewLayoutAttributes *>
TitleStripLayout::layoutAttributesForElementsInRect(const QRectF &rect) {
    std::vector<CollectionViewLayoutAttributes *> found;
    for (auto &attributes : m_attributes) {
        if (attributes.frame.intersects(rect)) {
            found.push_back(&attributes);
        }
    }
    return found;
}

bool TitleStripLayout::shouldInvalidateLayoutForBoundsChange(const QRectF &bounds) const {
    // Only the heights depend on the bounds, so sideways scrolling at the same height keeps the
    // frames.
    return bounds.height() != m_contentSize.height();
}

} // namespace vendara
