#include "calendar/WeekGridCells.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vendara {

namespace {
QLabel *centredLabel(QWidget *parent, int pixelSize, QFont::Weight weight, const char *look) {
    auto *label = new QLabel(parent);
    label->setFont(Theme::font(pixelSize, weight));
    label->setAlignment(Qt::AlignCenter);
    Style::setLook(label, look);
    return label;
}

constexpr char FullText[] = "fullText";
constexpr char OutOfHours[] = "outOfHours";

// A name's look ("booked", "outOfHours" in amber: outside the clinic's slots, or "more").
// Setting it polishes the button again, so only when it changes, as a reload shows most
// names as they were.
void setNameLook(QPushButton *button, const char *look) {
    Style::setState(button, "booking", QString::fromLatin1(look));
}

QPushButton *nameButton(QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13, QFont::DemiBold));
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setFixedHeight(19);
    Style::setLook(button, "weekName");
    setNameLook(button, "booked");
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
    titleLabel = centredLabel(this, 15, QFont::DemiBold, "labelText");
    subTitleLabel = centredLabel(this, 13, QFont::Normal, "secondaryText");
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
    timeSlotLabel = centredLabel(this, 13, QFont::Medium, "labelText");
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
    setNameLook(button, outside ? "outOfHours" : "booked");
    button->setToolTip(outside ? QStringLiteral("%1, out of hours: %2").arg(name, outOfHoursTime)
                               : name);
    setButtonText(button, outside ? name + QStringLiteral(" · ") + outOfHoursTime : name);
    button->show();
}

void ContentCollectionViewCell::showMore(QPushButton *button, int more) {
    button->setProperty(OutOfHours, false);
    setNameLook(button, "more");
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
