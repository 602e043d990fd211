#pragma once

#include "model/CloudAppointmentData.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"

#include <QList>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace vendara {

class CachedImageView;

// A waiting patient: photo, first name with minutes waiting, and the check-in time.
class waitingPatientCell : public QWidget {
    Q_OBJECT
public:
    explicit waitingPatientCell(QWidget *parent = nullptr);
    CachedImageView *patientProfileImage;
    QLabel *patientNameLabel;
    QLabel *inTimeLabel;
};

// Today's checked-in patients, with when each arrived and how long each has waited.
class PatientListViewController : public ViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate {
    Q_OBJECT
public:
    explicit PatientListViewController(QWidget *parent = nullptr);

    std::unique_ptr<DateFormatter> timeFormatter;
    QList<CloudAppointmentDataRef> dataSourceArray;
    TableView *patientTableView;
    QWidget *headerView;
    QLabel *headerTitle;
    QPushButton *closeButton;
    // Tapping a patient closes the list and hands that appointment here (the day view opens
    // the patient's details).
    std::function<void(const CloudAppointmentDataRef &)> patientChosen;

    void closePopUp();

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &) override { return 76; }
    void didSelectRow(const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
};

} // namespace vendara
