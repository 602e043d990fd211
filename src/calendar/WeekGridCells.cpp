#include "WeekGridCells.h"

#include "platform/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vendara {

namespace {
QLabel *centredLabel(QWidget *parent, int pixelSize, QFont::Weight weight, const QColor &color) {
    auto *label = new QLabel(parent);
    label->setFont(Theme::font(pixelSize, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

QPushButton *nameButton(QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13, QFont::DemiBold));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(19);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                                         "border-radius: 5px; padding: 0 6px; text-align: left; }"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(Theme::tintDark().name(),
                                   QColor(0x0b, 0x7a, 0x86, 30).name(QColor::HexArgb),
                                   QColor(0x0b, 0x7a, 0x86, 70).name(QColor::HexArgb)));
    button->hide();
    return button;
}

// Each cell draws the grid line along its top and left edge. Frames are whole points made
// from fractional positions, so neighbours either leave the one-point gap or overlap by a
// point; a line on the leading edge shows the same in both cases, as the later row and
// column lie above the earlier.
// Cells of the frozen bands also close their far edge towards the body, which scrolls
// beneath them.
void paintGridLines(CollectionViewCell *cell) {
    QPainter painter(cell);
    const QColor line = Theme::separator();
    painter.fillRect(QRect(0, 0, cell->width(), 1), line);
    painter.fillRect(QRect(0, 0, 1, cell->height()), line);
    if (cell->indexPath().section == 0) {
        painter.fillRect(QRect(0, cell->height() - 1, cell->width(), 1), line);
    }
    if (cell->indexPath().item == 0) {
        painter.fillRect(QRect(cell->width() - 1, 0, 1, cell->height()), line);
    }
}
} // namespace

DateHeaderCell::DateHeaderCell(QWidget *parent)
    : CollectionViewCell(parent) {
    setBackgroundColor(QColor(0xe7, 0xf2, 0xf3));
    titleLabel = centredLabel(this, 15, QFont::DemiBold, Theme::label());
    subTitleLabel = centredLabel(this, 13, QFont::Normal, Theme::secondaryLabel());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addStretch();
    layout->addWidget(titleLabel);
    layout->addWidget(subTitleLabel);
    layout->addStretch();
}

TimeHeaderCell::TimeHeaderCell(QWidget *parent)
    : CollectionViewCell(parent) {
    setBackgroundColor(QColor(0xf4, 0xf7, 0xf8));
    timeSlotLabel = centredLabel(this, 13, QFont::Medium, Theme::label());
    timeSlotLabel->setFixedHeight(19);
    // Level with the first name of the row.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 5, 4, 4);
    layout->addWidget(timeSlotLabel);
    layout->addStretch();
}

void DateHeaderCell::paintEvent(QPaintEvent *event) {
    CollectionViewCell::paintEvent(event);
    paintGridLines(this);
}

void TimeHeaderCell::paintEvent(QPaintEvent *event) {
    CollectionViewCell::paintEvent(event);
    paintGridLines(this);
}

void ContentCollectionViewCell::paintEvent(QPaintEvent *event) {
    CollectionViewCell::paintEvent(event);
    paintGridLines(this);
}

ContentCollectionViewCell::ContentCollectionViewCell(QWidget *parent)
    : CollectionViewCell(parent) {
    setBackgroundColor(Qt::white);
    name1 = nameButton(this);
    name2 = nameButton(this);
    name3 = nameButton(this);
    name1->setObjectName(QStringLiteral("name1"));
    name2->setObjectName(QStringLiteral("name2"));
    name3->setObjectName(QStringLiteral("name3"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 5, 5, 4);
    layout->setSpacing(2);
    layout->addWidget(name1);
    layout->addWidget(name2);
    layout->addWidget(name3);
    layout->addStretch();
}

} // namespace vendara
