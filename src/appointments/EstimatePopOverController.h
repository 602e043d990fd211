#pragma once

#include "model/CloudAppointmentData.h"
#include "platform/ui/ViewController.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vendara {

class DayViewControllerAsDelegate;

// Collects an estimate amount and a discount for the appointment's diagnoses and hands them to
// the day view, which opens the estimate sheet. Writes nothing.
class EstimatePopOverController : public ViewController {
    Q_OBJECT
public:
    explicit EstimatePopOverController(QWidget *parent = nullptr);

    QLabel *diagnosisLabel;
    QLineEdit *estimateAmountField;
    QLineEdit *discountPercentageField;
    QPushButton *cancelButton; // tag 0
    QPushButton *okButton;     // tag 1
    DayViewControllerAsDelegate *dayViewController = nullptr;
    CloudAppointmentDataRef selectedObject;

    void closePopOver(QAbstractButton *button);

    // A whole decimal number with an optional sign, else 0 ("+300" is 300, "12.5" is 0).
    static qint64 wholeNumber(const QString &text);

protected:
    void viewDidLoad() override;
};

} // namespace vendara
