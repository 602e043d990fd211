/*
 * Lays out one prescription row as eight centred, word-wrapping labels sharing the width by
 * stretch, and can also measure and paint that row for print without a widget paint pass.
 * configureTitleRow and configureRow switch one cell between the header and a drug line.
 * printedHeight and paintPrinted share the columns kept by columns(width) and the per-column text
 * heights, and both are dropped when the width or the header fonts change.
 */
#include "views/prescriptionCell.h"

#include "platform/ui/Theme.h"
#include "views/PaletteColours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vendara {

namespace {

QLabel *makeLabel(QWidget *parent) {
    return makePaletteLabel(parent, 14, false, Theme::label());
}

} // namespace

prescriptionCell::prescriptionCell(QWidget *parent)
    : QWidget(parent)
    , titleBackgroundView(new QWidget(this))
    , serialNumberLabel(makeLabel(titleBackgroundView))
    , drugNameLabel(makeLabel(titleBackgroundView))
    , morningLabel(makeLabel(titleBackgroundView))
    , afterNoonLabel(makeLabel(titleBackgroundView))
    , eveningLabel(makeLabel(titleBackgroundView))
    , nightLabel(makeLabel(titleBackgroundView))
    , takingTypeLabel(makeLabel(titleBackgroundView))
    , courseLabel(makeLabel(titleBackgroundView)) {
    fillPaletteBackground(this, Qt::white);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(titleBackgroundView);
    auto *row = new QHBoxLayout(titleBackgroundView);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    // Stretches total 83. At width 854, the margins take 24 and the seven gaps of 8 take 56,
    // leaving 774: the drug name gets about 774·30/83 ≈ 280 and each time-of-day column about 47.
    const std::pair<QLabel *, int> columns[] = {
        {serialNumberLabel, 5}, {drugNameLabel, 30}, {morningLabel, 5},     {afterNoonLabel, 5},
        {eveningLabel, 5},      {nightLabel, 5},     {takingTypeLabel, 14}, {courseLabel, 14}};
    for (const auto &[label, stretch] : columns) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // A zero minimum width and an Ignored horizontal policy make each column's width follow
        // its stretch alone, not its text, which is what lets columns() keep them per width.
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, stretch);
    }
    fillPaletteBackground(titleBackgroundView, Qt::white);
}

void prescriptionCell::configureTitleRow() {
    fillPaletteBackground(
        titleBackgroundView,
        QColor::fromRgbF(0.9490196078431372, 0.9490196078431372, 0.9490196078431372, 1));
    // configureRow left-aligns the drug name, so the header sets it back to centred.
    drugNameLabel->setAlignment(Qt::AlignCenter);
    const std::pair<QLabel *, const char *> titles[] = {
        {serialNumberLabel, "S.NO"}, {drugNameLabel, "DRUG NAME"}, {morningLabel, "M"},
        {afterNoonLabel, "A"},       {eveningLabel, "E"},          {nightLabel, "N"},
        {takingTypeLabel, "FOOD"},   {courseLabel, "COURSE"}};
    for (const auto &[label, title] : titles) {
        label->setText(QLatin1String(title));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    // Bold text measures differently, so heights kept for the same texts in the plain font would
    // be wrong.
    for (auto &heights : m_textHeights) {
        heights.clear();
    }
}

void prescriptionCell::configureRow(int serialNumber, const QString &drugName,
                                    const QString &morning, const QString &afterNoon,
                                    const QString &evening, const QString &night,
                                    const QString &takingType, const QString &course) {
    // Undoes the header's background when a cell that showed the title row is reused for a drug.
    fillPaletteBackground(titleBackgroundView, Qt::white);
    serialNumberLabel->setText(QString::number(serialNumber));
    drugNameLabel->setText(QStringLiteral("     ") + drugName);
    drugNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    morningLabel->setText(morning);
    afterNoonLabel->setText(afterNoon);
    eveningLabel->setText(evening);
    nightLabel->setText(night);
    takingTypeLabel->setText(takingType);
    courseLabel->setText(course);
}

} // namespace vendara

namespace vendara {

const std::array<prescriptionCell::Column, 8> &prescriptionCell::columns(int width) {
    // A layout pass runs only when the width changes; m_columnsWidth starts at -1, so the first
    // call always computes.
    if (width != m_columnsWidth) {
        // Polishing first gives the labels the style's fonts before the layout measures them.
        ensurePolished();
        // The row's own layout places the labels; only their columns are read back.
        QLayout *row = titleBackgroundView->layout();
        // Drops the layout's cached sizes so that setGeometry lays the row out again at the new
        // width.
        row->invalidate();
        // This moves the real labels too. Their offsets are relative to titleBackgroundView, which
        // fills the cell with zero outer margins, so they also serve as the cell's own x
        // positions.
        row->setGeometry(QRect(0, 0, width, 1000));
        QLabel *const labels[] = {serialNumberLabel, drugNameLabel, morningLabel,    afterNoonLabel,
                                  eveningLabel,      nightLabel,    takingTypeLabel, courseLabel};
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const QRect placed = labels[i]->geometry();
            m_columns[i] = {labels[i], placed.left(), placed.width()};
        }
        m_columnsWidth = width;
        // The kept heights were measured at the old column widths, so they are all dropped.
        for (auto &heights : m_textHeights) {
            heights.clear();
        }
    }
    return m_columns;
}

int prescriptionCell::printedHeight(int width) {
    const QMargins margins = titleBackgroundView->layout()->contentsMargins();
    int height = 0;
    const std::array<Column, 8> &placed = columns(width);
    for (size_t i = 0; i < placed.size(); ++i) {
        const QString text = placed[i].label->text();
        // Each column keeps its own texts, because the same text wraps differently at each
        // column's width.
        auto found = m_textHeights[i].constFind(text);
        if (found == m_textHeights[i].constEnd()) {
            found = m_textHeights[i].insert(text, placed[i].label->heightForWidth(placed[i].width));
        }
        // The row is as tall as its tallest wrapped label. For example, a drug name needing 3
        // lines of 17 pixels gives 51, plus margins of 10 and 10, for 71.
        height = std::max(height, *found);
    }
    return height + margins.top() + margins.bottom();
}

void prescriptionCell::paintPrinted(QPainter &painter) {
    const QMargins margins = titleBackgroundView->layout()->contentsMargins();
    // The cell's background, then the row's, which covers it.
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    painter.fillRect(rect(), titleBackgroundView->palette().brush(QPalette::Window));
    // Saved so that the caller's font and pen return after the columns are drawn.
    painter.save();
    // The painter makes a font anew for its device on every change: only set one that differs.
    const QFont *font = nullptr;
    // The cell must already be sized: the columns come from width() and the text box from
    // height(), for example as printedHeight gave.
    for (const Column &column : columns(width())) {
        const QLabel &label = *column.label;
        if (label.text().isEmpty()) {
            continue;
        }
        // As a label draws its plain text: its font, its text colour, its alignment.
        if (!font || label.font() != *font) {
            // Points at the label's own font, which stays in place while painting, since no label
            // is changed here.
            font = &label.font();
            painter.setFont(*font);
        }
        // Keeps the pen's current width and takes only the label's text colour.
        painter.setPen(QPen(label.palette().brush(QPalette::WindowText), painter.pen().widthF()));
        // Wrap is added only for labels that wrap, matching how heightForWidth measured them.
        const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0) |
                          Qt::TextForceLeftToRight;
        painter.drawText(QRect(column.left, margins.top(), column.width,
                               height() - margins.top() - margins.bottom()),
                         flags, label.text());
    }
    painter.restore();
}

} // namespace vendara
