#pragma once

#include "platform/ui/lists/TableViewController.h"
#include "views/AppointmentReceiver.h"

#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vendara {

class CachedImageView;

// A clinical report's thumbnail in the patient's reports strip.
class reportItem : public QWidget {
    Q_OBJECT
public:
    explicit reportItem(QWidget *parent = nullptr);
    CachedImageView *reportThumbnailImageView;
};

// One appointment's patient before the consultation: photo, name, complaint or diagnoses,
// symptoms, address, severity, last visit, the booking's description and report thumbnails.
class PatientDetailsTableViewController : public TableViewController, public AppointmentReceiver {
    Q_OBJECT
public:
    enum Row { HeaderRow, DetailsRow, DescriptionRow, ReportsRow, RowCount };

    explicit PatientDetailsTableViewController(QWidget *parent = nullptr);

    CloudAppointmentDataRef appointmentDetails;
    CachedImageView *profileImageView;
    QScrollArea *reportCollectionView;
    QLabel *nameLabel;
    QLabel *complaintLabel;
    QLabel *durationLabel;
    QLabel *lastVisitedLabel;
    QLabel *addressLabel;
    QLabel *severityLabel;
    QLabel *symptomsLabel;
    QLabel *descriptionLabel;
    QWidget *lastVisitedStack;
    // In a bar pinned under the rows, so it stays on screen however tall the rows grow.
    QPushButton *startConsultationButton;
    // Under the button while it is disabled: why the consultation cannot start.
    QLabel *startConsultationHintLabel;

    void setAppointment(const CloudAppointmentData &appointment) override;

    // The report thumbnails shown.
    const QList<reportItem *> &reportItems() const { return m_reportItems; }

    void startConsultatioin();
    void back();
    void prepare(const StoryboardSegue &segue, QObject *sender) override;

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill();

    QList<QWidget *> m_rows;
    QWidget *m_startBar;
    QList<reportItem *> m_reportItems;
};

} // namespace vendara
