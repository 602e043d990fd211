/*
 * Draws tickable chips, groups them in a flow grid under a heading, and stacks groups, drawing
 * areas and a header into rows of an examination form. Each group is the data source of its own
 * collection view and registers one prototype per chip. Heights are worked out from the width with
 * the TamselForm constants rather than from layouts, and the resize handlers place children with
 * the same arithmetic. The header row is built empty and filled by configure.
 */
#include "casesheet/TamselCells.h"

#include "platform/ui/Theme.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vendara {

using namespace TamselForm;

namespace {

QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour,
              QWidget *parent) {
    auto *made = new QLabel(text, parent);
    made->setFont(Theme::font(pixelSize, weight));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

void paintWhite(QWidget *widget) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}

// Group and area titles: small capitals in the clinic's colour.
QLabel *heading(const QString &text, QWidget *parent) {
    QLabel *made = label(text.toUpper(), 12, QFont::Bold, Theme::tint(), parent);
    made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return made;
}

} // namespace

TamselChipCell::TamselChipCell(const QString &title, QWidget *parent)
    : CollectionViewCell(parent)
    , m_title(title) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TamselChipCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    // The box is inset 3.5 at the left and top, 8.5 at the right and 2.5 at the bottom. The half
    // pixels put the 1-pixel pen on pixel centres. A 100 by 40 cell gives a box at 3.5, 3.5 that
    // is 88 by 34.
    const QRectF box = QRectF(rect()).adjusted(3.5, 3.5, -8.5, -2.5);
    // The collection's selection state alone decides every colour and the font weight below.
    const bool ticked = isSelected();
    painter.setPen(QPen(ticked ? Theme::tint() : Theme::separator(), 1));
    painter.setBrush(ticked ? QColor(0xe3, 0xf3, 0xf4) : QColor(Qt::white));
    painter.drawRoundedRect(box, 6, 6);

    // The tick square.
    const QRectF square(box.left() + 10, box.center().y() - 8, 16, 16);
    painter.setPen(QPen(ticked ? Theme::tint() : Theme::secondaryLabel(), 1.5));
    painter.setBrush(ticked ? Theme::tint() : QColor(Qt::white));
    painter.drawRoundedRect(square, 3, 3);
    if (ticked) {
        QPainterPath tick;
        tick.moveTo(square.left() + 3.5, square.center().y() + 0.5);
        tick.lineTo(square.left() + 6.8, square.bottom() - 4);
        tick.lineTo(square.right() - 3.2, square.top() + 4);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.setFont(Theme::font(15, ticked ? QFont::DemiBold : QFont::Normal));
    painter.setPen(ticked ? Theme::tintDark() : Theme::label());
    // The text starts 10 pixels past the square and ends 6 pixels before the box's right edge.
    // Titles too long for that space are elided at the right.
    const QRectF text(square.right() + 10, box.top(), box.right() - square.right() - 16,
                      box.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(text.width())));
}

TamselChipGroup::TamselChipGroup(const QString &title, const QStringList &chips, QWidget *parent)
    : QWidget(parent)
    , m_chips(chips)
    , m_title(heading(title, this)) {
    paintWhite(this);
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->itemSize = QSizeF(ChipWidth, ChipHeight);
    layout->minimumInteritemSpacing = 0;
    layout->minimumLineSpacing = 0;
    layout->sectionInset = QMarginsF(SideInset, 0, SideInset, 0);
    m_collection = new CollectionView(std::move(layout), this);
    // The collection is named after the group title, so each group's collection can be found by
    // name.
    m_collection->setObjectName(title);
    // Every chip is its own prototype, named by its item number.
    for (int item = 0; item < chips.size(); ++item) {
        const QString text = chips[item];
        // The text is captured by value for each item, and the item number is the identifier that
        // cellForItem dequeues, so each index gets its own chip.
        m_collection->registerCell(QString::number(item),
                                   [text] { return new TamselChipCell(text); });
    }
    m_collection->setDataSource(this);
    m_collection->reloadData();
}

int TamselChipGroup::columns(int width) {
    // Integer division floors the column count, and at least one column is kept. With a width of
    // 768, an inset of 16 and chips 180 wide, 736 / 180 gives 4.
    return std::max(1, (width - 2 * SideInset) / ChipWidth);
}

int TamselChipGroup::heightFor(int width, int chips) {
    const int cols = columns(width);
    // This is ceiling division: 10 chips in 4 columns take 3 lines. With no chips the height is
    // the title alone.
    const int lines = (chips + cols - 1) / cols;
    return TitleTop + TitleHeight + lines * ChipHeight;
}

QSize TamselChipGroup::sizeHint() const {
    return QSize(768, heightForWidth(768));
}

CollectionViewCell *TamselChipGroup::cellForItem(CollectionView &view,
                                                 const ItemIndexPath &indexPath) {
    return view.dequeueReusableCell(QString::number(indexPath.item), indexPath);
}

void TamselChipGroup::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The title sits 4 pixels inside the side inset. The collection fills the rest below the
    // title, clamped at zero height.
    m_title->setGeometry(SideInset + 4, TitleTop, width() - 2 * SideInset, TitleHeight);
    const int top = TitleTop + TitleHeight;
    m_collection->setGeometry(0, top, width(), std::max(0, height() - top));
}

TamselChipsRow::TamselChipsRow(QList<TamselChipGroup *> groups, bool sharesFixedHeight,
                               QWidget *parent)
    : QWidget(parent)
    , m_groups(std::move(groups))
    , m_sharesFixedHeight(sharesFixedHeight) {
    paintWhite(this);
    for (TamselChipGroup *group : m_groups) {
        // Reparenting makes this row the Qt parent of each group, so the groups are deleted with
        // it.
        group->setParent(this);
    }
}

int TamselChipsRow::heightForWidth(int width) const {
    // The height is 12 below the groups plus each group's height and 4 more. Groups of 100 and 80
    // give 12 + 104 + 84 = 200.
    int height = 12; // room below the last group
    for (const TamselChipGroup *group : m_groups) {
        height += group->heightForWidth(width) + 4;
    }
    return height;
}

QSize TamselChipsRow::sizeHint() const {
    return QSize(768, heightForWidth(768));
}

void TamselChipsRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_groups.isEmpty()) {
        return;
    }
    // With a shared fixed height every group gets an equal slice, and any remainder is left at the
    // bottom. 301 split among three gives 100 each and 1 spare pixel.
    if (m_sharesFixedHeight) {
        const int share = height() / int(m_groups.size());
        for (int i = 0; i < m_groups.size(); ++i) {
            m_groups[i]->setGeometry(0, i * share, width(), share);
        }
        return;
    }
    // The groups stack from y 4 with 4-pixel gaps, which stays within the height that
    // heightForWidth reports for the same width.
    int y = 4;
    for (TamselChipGroup *group : m_groups) {
        const int h = group->heightForWidth(width());
        group->setGeometry(0, y, width(), h);
        y += h + 4;
    }
}

TamselDrawingRow::TamselDrawingRow(const QString &title, int height, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
    , m_title(heading(title, this))
    , m_canvas(new ScribbleCanvas(this)) {
    paintWhite(this);
    // The height is fixed by the caller, and the canvas takes whatever is left under the title.
    setFixedHeight(height);
}

void TamselDrawingRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_title->setGeometry(SideInset + 4, 4, width() - 2 * SideInset, 20);
    // Inside the area's frame.
    m_canvas->setGeometry(SideInset + 4, 29, width() - 2 * SideInset - 8,
                          std::max(0, height() - 29 - 9));
}

void TamselDrawingRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::separator(), 1));
    painter.setBrush(Qt::white);
    // The frame starts at y 26.5 and ends 7 pixels above the bottom. At a height of 300 it runs to
    // 293.5, around a canvas spanning 29 to 291.
    painter.drawRoundedRect(
        QRectF(SideInset + 3.5, 26.5, width() - 2 * SideInset - 7, height() - 26 - 7), 6, 6);
}

// The four value labels start empty and take their text only in configure.
TamselHeaderRow::TamselHeaderRow(QWidget *parent)
    : QWidget(parent)
    , nameLabel(label(QString(), 20, QFont::DemiBold, Theme::label(), this))
    , detailsLabel(label(QString(), 15, QFont::Normal, Theme::secondaryLabel(), this))
    , patientIdLabel(label(QString(), 15, QFont::Normal, Theme::secondaryLabel(), this))
    , dateLabel(label(QString(), 15, QFont::Normal, Theme::secondaryLabel(), this)) {
    paintWhite(this);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(SideInset + 4, 10, SideInset + 4, 12);
    grid->setVerticalSpacing(4);
    QLabel *title = label(tr("General Examination"), 24, QFont::Bold, Theme::tintDark(), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    grid->addWidget(title, 0, 0);
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(dateLabel, 0, 1);
    grid->addWidget(nameLabel, 1, 0);
    patientIdLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(patientIdLabel, 1, 1);
    grid->addWidget(detailsLabel, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    // A 2-pixel rule in the tint colour spans both columns under the details line.
    auto *rule = new QWidget(this);
    rule->setFixedHeight(2);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, Theme::tint());
    rule->setPalette(palette);
    grid->addWidget(rule, 3, 0, 1, 2);
}

void TamselHeaderRow::configure(const QString &name, const QString &details,
                                const QString &patientId, const QString &date) {
    // An empty name shows a blank line to write on.
    nameLabel->setText(name.isEmpty() ? tr("Patient: ____________________") : name);
    detailsLabel->setText(details);
    // The details label is hidden when there are no details.
    detailsLabel->setVisible(!details.isEmpty());
    // With no id the label is set to empty text rather than a bare "Patient ID:".
    patientIdLabel->setText(patientId.isEmpty() ? QString() : tr("Patient ID: %1").arg(patientId));
    dateLabel->setText(tr("Date: %1").arg(date));
}

} // namespace vendara
