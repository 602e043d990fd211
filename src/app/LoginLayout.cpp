/*
 * Gives the login table's row heights: four fixed content rows between two equal spacers.
 */
#include "app/LoginLayout.h"

namespace vendara {

double loginRowHeight(int row, double tableHeight) {
    if (row == 0 || row == LoginRowCount - 1) {
        return (tableHeight - 4 * LoginContentRowHeight) * 0.5;
    }
    return LoginContentRowHeight;
}

} // namespace vendara
