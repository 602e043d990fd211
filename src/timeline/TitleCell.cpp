/*
 * Builds one title of the timeline's strip as a centred label filling the cell, coloured through
 * the label's palette; widthFor measures with the same font the label uses, so a strip sized by it
 * fits each label.
 */
#include "timeline/TitleCell.h"

#include "platform/ui/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>

namespace vendara {

namespace {
QFont titleFont() {
    return Theme::font(16, QFont::DemiBold);
}
} // namespace

TitleCell::TitleCell(const QString &title)
    : label(new QLabel(title, this)) {
    label->setFont(titleFont());
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // Starts grey, so a new cell shows as unselected until the strip marks its page.
    setSelected(false);
}

void TitleCell::setSelected(bool selected) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, selected ? Theme::tint() : Theme::secondaryLabel());
    label->setPalette(palette);
}

qreal TitleCell::widthFor(const QString &title) {
    // For example, a title 60 wide gets 108.
    return QFontMetricsF(titleFont()).horizontalAdvance(title) + 48;
}

} // namespace vendara
