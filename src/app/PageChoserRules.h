#pragma once

#include <QRectF>

#include <optional>

namespace vendara {

// The page chooser's size and where it points, in the selected page's view: the top right
// corner of a page `selectedPageWidth` wide (x = -180 when no page is selected).
inline constexpr int PageChoserSide = 180;
QRectF pageChoserSourceRect(std::optional<qreal> selectedPageWidth);

// The page index a chooser button's tag selects, or nullopt when the press changes nothing
// (the page already shown, or a tag outside 1 ... pageCount).
std::optional<int> pageIndexForTag(int tag, int selectedIndex, int pageCount);

} // namespace vendara
