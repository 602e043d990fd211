#pragma once

#include <QRect>
#include <QSize>

namespace vendara {

// Where a row's trailing accessory (delete, favourite) sits: 35 x 35 at x = row width - 55,
// centred vertically, the same in every list.
inline QRect accessoryFrame(const QSize &rowSize) {
    return QRect(rowSize.width() - 55, (rowSize.height() - 35) / 2, 35, 35);
}

} // namespace vendara
