/*
 * Paints a 20-pixel-high white strip with a 4-pixel grey band at its bottom (y 16 to 20); when
 * asked, it also paints a 1-pixel separator along its top, starting at TimelineRowInset and 70 px
 * narrower than the footer.
 */
#include "timeline/SectionFooter.h"

#include "platform/ui/Theme.h"
#include "timeline/TimelineCells.h"

#include <QPainter>

namespace vendara {

SectionFooter::SectionFooter(int width, bool hairline)
    : m_hairline(hairline) {
    resize(width, 20);
}

void SectionFooter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_hairline) {
        painter.fillRect(QRectF(TimelineRowInset, 0, width() - 70, 1), Theme::separator());
    }
    painter.fillRect(
        QRectF(0, 16, width(), 4),
        QColor::fromRgbF(0.9450980392156862, 0.9450980392156862, 0.9450980392156862, 1));
}

} // namespace vendara
