/*
 * Lays out a grid where each section is a row of numberOfColumns equal cells, with the first row
 * and first column pinned to the scroll offset. prepareLayout rebuilds every frame when the
 * section count differs from the stored rows. Otherwise it only moves the band cells to the
 * current offset, which happens on every scroll because shouldInvalidateLayoutForBoundsChange is
 * always true. Lookups by index path and by rectangle hand out pointers into itemAttributes, which
 * a rebuild invalidates.
 */
#include "calendar/CustomCollectionViewLayout.h"

#include <algorithm>
#include <cmath>

namespace vendara {

namespace {
// The smallest rectangle on whole points that holds `rect`.
QRectF integral(const QRectF &rect) {
    // For example, (0.5, 1.2) sized 10×3 has left 0 and top 1, right ceil(10.5) = 11 and bottom
    // ceil(4.2) = 5, giving 0,1 sized 11×4.
    const qreal left = std::floor(rect.left());
    const qreal top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}
} // namespace

void CustomCollectionViewLayout::prepareLayout() {
    CollectionViewLayoutHost *view = collectionView();
    if (!view) {
        return;
    }
    const int sections = view->numberOfSections();
    if (sections == 0) {
        return;
    }
    // Only a change in the section count triggers a rebuild.
    if (int(itemAttributes.size()) != sections) {
        rebuildAttributes();
        return;
    }
    // Only the first row and the first column move: rows + columns - 1 attributes.
    const QPointF offset = view->contentOffset();
    for (int s = 0; s < sections; ++s) {
        // Section 0 walks all its items, the others only item 0: 5 rows of 7 columns touch 7 + 4 =
        // 11 attributes.
        const int items =
            s == 0 ? view->numberOfItemsInSection(s) : std::min(1, view->numberOfItemsInSection(s));
        for (int i = 0; i < items; ++i) {
            CollectionViewLayoutAttributes *attributes = layoutAttributesForItemAtIndexPath({s, i});
            if (!attributes) {
                continue;
            }
            if (s == 0 && shouldPinFirstRow) {
                attributes->frame.moveTop(offset.y());
            }
            if (i == 0 && shouldPinFirstColumn) {
                attributes->frame.moveLeft(offset.x());
            }
        }
    }
}

void CustomCollectionViewLayout::measureItemSizes() {
    itemsSize.clear();
    // Reached only through rebuildAttributes, after prepareLayout has checked that the view
    // exists.
    const QSizeF frame = collectionView()->frame().size();
    // A 1200×800 view gives 1200/6+16 = 216 by 800/10+8 = 88 per cell.
    const QSizeF size(frame.width() / 6 + 16, frame.height() / 10 + 8);
    itemsSize.assign(size_t(std::max(0, numberOfColumns)), size);
}

void CustomCollectionViewLayout::rebuildAttributes() {
    CollectionViewLayoutHost *view = collectionView();
    // Sizes are measured again only when the column count changes, so a view resize alone keeps
    // the old sizes.
    if (int(itemsSize.size()) != numberOfColumns) {
        measureItemSizes();
    }
    itemAttributes.clear();
    const int sections = view->numberOfSections();
    const QPointF offset = view->contentOffset();
    itemAttributes.reserve(size_t(sections));
    // The inner loop runs exactly numberOfColumns times, so `column` wraps at the end of each
    // section. Every section therefore starts at x 0 one row lower.
    int column = 0;
    qreal x = 0;
    qreal y = 0;
    qreal contentWidth = 0;
    for (int s = 0; s < sections; ++s) {
        std::vector<CollectionViewLayoutAttributes> row;
        row.reserve(size_t(std::max(0, numberOfColumns)));
        for (int c = 0; c < numberOfColumns; ++c) {
            const QSizeF size = itemsSize[size_t(c)];
            CollectionViewLayoutAttributes attributes({s, c});
            // Each frame is whole points; the running position keeps its fractions.
            attributes.frame = integral(QRectF(QPointF(x, y), size));
            // The corner stacks above the bands and the bands above the body, which keeps its
            // default order.
            if (s == 0 && c == 0) {
                attributes.setZIndex(CornerZIndex);
            } else if (s == 0 || c == 0) {
                attributes.setZIndex(HeaderZIndex);
            }
            if (s == 0 && shouldPinFirstRow) {
                attributes.frame.moveTop(offset.y());
            }
            if (c == 0 && shouldPinFirstColumn) {
                attributes.frame.moveLeft(offset.x());
            }
            row.push_back(attributes);
            // One point of gap between columns, and between rows below.
            x += size.width() + 1;
            if (++column == numberOfColumns) {
                contentWidth = std::max(contentWidth, x);
                column = 0;
                x = 0;
                y += size.height() + 1;
            }
        }
        itemAttributes.push_back(std::move(row));
    }
    // Left unchanged when there are no rows or no columns. The width includes the one-point gap
    // after the last column.
    if (!itemAttributes.empty() && !itemAttributes.back().empty()) {
        contentSize = QSizeF(contentWidth, itemAttributes.back().back().frame.bottom());
    }
}

CollectionViewLayoutAttributes *
CustomCollectionViewLayout::layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) {
    // nullptr outside the built grid; prepareLayout skips such cells.
    if (indexPath.section < 0 || indexPath.section >= int(itemAttributes.size())) {
        return nullptr;
    }
    std::vector<CollectionViewLayoutAttributes> &row = itemAttributes[size_t(indexPath.section)];
    if (indexPath.item < 0 || indexPath.item >= int(row.size())) {
        return nullptr;
    }
    return &row[size_t(indexPath.item)];
}

std::vector<CollectionViewLayoutAttributes *>
CustomCollectionViewLayout::layoutAttributesForElementsInRect(const QRectF &rect) {
    // Checks every cell. Pinned cells carry their moved frames, so they are found at the scroll
    // position.
    std::vector<CollectionViewLayoutAttributes *> found;
    for (std::vector<CollectionViewLayoutAttributes> &row : itemAttributes) {
        for (CollectionViewLayoutAttributes &attributes : row) {
            if (attributes.frame.intersects(rect)) {
                found.push_back(&attributes);
            }
        }
    }
    return found;
}

QSizeF CustomCollectionViewLayout::scrollStep() {
    // For example, 216×88 cells step by 217×89. Before any measurement, the base class's step is
    // used.
    return itemsSize.empty() ? CollectionViewLayout::scrollStep()
                             : itemsSize.front() + QSizeF(1, 1);
}

} // namespace vendara
