#include "prescriptionCell.h"

#include "PaletteColours.h"
#include "platform/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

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
    const std::pair<QLabel *, int> columns[] = {
        {serialNumberLabel, 5}, {drugNameLabel, 30}, {morningLabel, 5},     {afterNoonLabel, 5},
        {eveningLabel, 5},      {nightLabel, 5},     {takingTypeLabel, 14}, {courseLabel, 14}};
    for (const auto &[label, stretch] : columns) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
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
}

void prescriptionCell::configureRow(int serialNumber, const QString &drugName,
                                    const QString &morning, const QString &afterNoon,
                                    const QString &evening, const QString &night,
                                    const QString &takingType, const QString &course) {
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
