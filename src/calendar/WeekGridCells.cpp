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

QString nameStyle(const QColor &text, const QColor &background, const QColor &pressed) {
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                          "border-radius: 5px; padding: 0 6px; text-align: left; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(text.name(), background.name(QColor::HexArgb), pressed.name(QColor::HexArgb));
}

const QString &bookedStyle() {
    static const QString style =
        nameStyle(Theme::tintDark(), QColor(0x0b, 0x7a, 0x86, 30), QColor(0x0b, 0x7a, 0x86, 70));
    return style;
}

// Amber: the booking lies outside the clinic's slots.
const QString &outOfHoursStyle() {
    static const QString style = nameStyle(QColor(0x8a, 0x4b, 0x00), QColor(0xf5, 0xa6, 0x23, 60),
                                           QColor(0xf5, 0xa6, 0x23, 110));
    return style;
}

const QString &moreStyle() {
    static const QString style =
        nameStyle(Theme::tint(), QColor(0, 0, 0, 0), QColor(0x0b, 0x7a, 0x86, 40));
    return style;
}

constexpr char FullText[] = "fullText";
constexpr char OutOfHours[] = "outOfHours";

// A style sheet polishes the button again: set only when the look changes, as a reload
// shows most names as they were.
void applyStyleSheet(QPushButton *button, const QString &style) {
    if (button->styleSheet() != style) {
        button->setStyleSheet(style);
    }
}

QPushButton *nameButton(QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13, QFont::DemiBold));
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setFixedHeight(19);
    button->setStyleSheet(bookedStyle());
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

void ContentCollectionViewCell::showName(QPushButton *button, const QString &name,
                                         const QString &outOfHoursTime) {
    const bool outside = !outOfHoursTime.isEmpty();
    button->setProperty(OutOfHours, outside);
    applyStyleSheet(button, outside ? outOfHoursStyle() : bookedStyle());
    button->setToolTip(outside ? QStringLiteral("%1, out of hours: %2").arg(name, outOfHoursTime)
                               : name);
    setButtonText(button, outside ? name + QStringLiteral(" · ") + outOfHoursTime : name);
    button->show();
}

void ContentCollectionViewCell::showMore(QPushButton *button, int more) {
    button->setProperty(OutOfHours, false);
    applyStyleSheet(button, moreStyle());
    button->setToolTip(QString());
    setButtonText(button, QStringLiteral("+%1 more").arg(more));
    button->show();
}

void ContentCollectionViewCell::hideName(QPushButton *button) {
    button->setProperty(OutOfHours, false);
    setButtonText(button, QString());
    button->hide();
}

bool ContentCollectionViewCell::isOutOfHours(const QPushButton *button) {
    return button->property(OutOfHours).toBool();
}

void ContentCollectionViewCell::setButtonText(QPushButton *button, const QString &text) {
    button->setProperty(FullText, text);
    // A long name ends in "…" within the cell; the full one is in the tooltip.
    const int room = width() - 11 - 12;
    button->setText(room > 0 ? button->fontMetrics().elidedText(text, Qt::ElideRight, room) : text);
}

void ContentCollectionViewCell::resizeEvent(QResizeEvent *event) {
    CollectionViewCell::resizeEvent(event);
    for (QPushButton *button : {name1, name2, name3}) {
        setButtonText(button, button->property(FullText).toString());
    }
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
