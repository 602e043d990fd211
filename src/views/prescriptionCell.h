#pragma once

#include <QWidget>

class QLabel;

namespace vendara {

// A row of a prescription table: its title row or one drug. The case sheet and the patient
// timeline's prescription page share it.
class prescriptionCell : public QWidget {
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

    QWidget *titleBackgroundView;
    QLabel *serialNumberLabel;
    QLabel *drugNameLabel;
    QLabel *morningLabel;
    QLabel *afterNoonLabel;
    QLabel *eveningLabel;
    QLabel *nightLabel;
    QLabel *takingTypeLabel;
    QLabel *courseLabel;
};

} // namespace vendara
