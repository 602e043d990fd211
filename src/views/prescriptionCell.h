#pragma once

#include "views/PrintedView.h"

#include <QHash>
#include <QWidget>

#include <array>

class QLabel;

namespace vendara {

// A row of a prescription table: its title row or one drug. The case sheet and the patient
// timeline's prescription page share it.
class prescriptionCell : public QWidget, public PrintedView {
    Q_OBJECT
public:
    explicit prescriptionCell(QWidget *parent = nullptr);

    void configureTitleRow();
    // One drug: its serial number, five spaces and the name left-aligned, then the counts of
    // the four times of day, when to take it and the course. The case sheet and the
    // timeline each fill it from their own record.
    void configureRow(int serialNumber, const QString &drugName, const QString &morning,
                      const QString &afterNoon, const QString &evening, const QString &night,
                      const QString &takingType, const QString &course);

    // The height the row takes at `width` (what its layout gives), and its painting at its
    // current size, both worked out from the labels and their columns without laying the row
    // out again: the printed case sheet draws all its drug rows through one cell.
    int printedHeight(int width);
    void paintPrinted(QPainter &painter) override;

    QWidget *titleBackgroundView;
    QLabel *serialNumberLabel;
    QLabel *drugNameLabel;
    QLabel *morningLabel;
    QLabel *afterNoonLabel;
    QLabel *eveningLabel;
    QLabel *nightLabel;
    QLabel *takingTypeLabel;
    QLabel *courseLabel;

private:
    struct Column {
        QLabel *label;
        int left;
        int width;
    };
    // The labels' columns at `width`, from the row's layout: they follow from the width alone
    // (the labels take their share by stretch, whatever their text), so they are kept.
    const std::array<Column, 8> &columns(int width);

    std::array<Column, 8> m_columns{};
    int m_columnsWidth = -1;
    // Each column's text heights at the kept columns' widths: one cell measures every drug
    // row of a sheet, whose counts, food and course texts repeat.
    std::array<QHash<QString, int>, 8> m_textHeights;
};

} // namespace vendara
