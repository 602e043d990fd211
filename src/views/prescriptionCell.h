#pragma once

#include "model/CatalogRecords.h"
#include "model/TimelineRecords.h"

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
    // A drug chosen in a consultation: absent texts leave the labels empty.
    void configureDrugRow(const Drug &drug, int serialNumber);
    // A drug of a past prescription: absent counts read 0.
    void configurePrescriptionRow(const prescriptionObject &drug, int serialNumber);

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
