#pragma once

namespace vendara {

// The login table: two spacer rows around four content rows of 92, centred vertically.
inline constexpr int LoginRowCount = 6;
inline constexpr double LoginContentRowHeight = 92;
double loginRowHeight(int row, double tableHeight);

} // namespace vendara
