/*
 * Keeps a fixed-size spacer in a box layout and resizes it along the layout's axis when the
 * constant changes.
 */
#include "platform/ui/LayoutConstraint.h"

#include <QBoxLayout>
#include <QSpacerItem>

#include <cmath>

namespace vendara {

namespace {
bool isVertical(const QBoxLayout *layout) {
    return layout->direction() == QBoxLayout::TopToBottom ||
           layout->direction() == QBoxLayout::BottomToTop;
}
} // namespace

LayoutConstraint::LayoutConstraint(QBoxLayout *layout, int sign, int index)
    : m_layout(layout)
    , m_spacer(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed))
    , m_sign(sign < 0 ? -1 : 1) {
    m_layout->insertSpacerItem(index, m_spacer);
}

int LayoutConstraint::gap() const {
    // The sign flips the constant before rounding and a negative result clamps to zero: sign -1
    // with -12.4 gives 12, and with 5 gives 0.
    return qMax(0, int(std::lround(m_sign * m_constant)));
}

void LayoutConstraint::setConstant(double constant) {
    m_constant = constant;
    if (isVertical(m_layout)) {
        m_spacer->changeSize(0, gap(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        m_spacer->changeSize(gap(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Invalidating only marks the layout dirty; the new gap shows on the next pass or in
    // layoutIfNeeded().
    m_layout->invalidate();
}

void LayoutConstraint::layoutIfNeeded() {
    m_layout->activate();
}

} // namespace vendara
