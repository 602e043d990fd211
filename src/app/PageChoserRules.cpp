/*
 * Geometry and tag arithmetic for the page chooser.
 */
#include "app/PageChoserRules.h"

namespace vendara {

QRectF pageChoserSourceRect(std::optional<qreal> selectedPageWidth) {
    return QRectF(selectedPageWidth.value_or(0) - PageChoserSide, 0, PageChoserSide, 300);
}

std::optional<int> pageIndexForTag(int tag, int selectedIndex, int pageCount) {
    // With page 2 selected, tag 3 yields nullopt and tag 1 yields 0.
    if (tag == selectedIndex + 1 || tag < 1 || tag > pageCount) {
        return std::nullopt;
    }
    return tag - 1;
}

} // namespace vendara
