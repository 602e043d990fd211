#pragma once

#include "casesheet/CaseSheetCells.h"
#include "casesheet/EstimationCells.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"
#include "views/AppointmentReceiver.h"
#include "views/EstimationInput.h"

#include <QByteArray>
#include <QDate>

#include <optional>
#include <vector>

class QPushButton;

namespace vendara {

class DocumentStore;
class FileStore;

// The treatment estimate of an appointment, opened from the estimate popover: the clinic's
// letterhead, the patient, the diagnoses as the treatments estimated, the estimated amount,
// the discount and the amount payable. Printing files it with the appointment.
class EstimationViewController : public ViewController,
                                 public EstimationInput,
                                 public AppointmentReceiver,
                                 public TableViewDataSource,
                                 public PrintControllerDelegate {
    Q_OBJECT
public:
    EstimationViewController(DocumentStore &dataBase, FileStore &files,
                             CaseSheetLetterhead letterhead, QWidget *parent = nullptr);
    ~EstimationViewController() override;

    // What the opener hands over.
    std::optional<std::vector<Diagnosis>> diagnosis;
    std::optional<qint64> amount;
    std::optional<qint64> discount;
    void setEstimate(const std::vector<Diagnosis> &diagnosis, qint64 amount,
                     qint64 discount) override;
    // The patient; and where the printed estimate is filed.
    std::optional<CloudAppointmentData> appointment;
    void setAppointment(const CloudAppointmentData &appointment) override;

    // Sums in this ICU locale; empty: the device's.
    QString locale;
    // The sheet's date; today when not set.
    std::optional<QDate> date;

    TableView *estimateTableView() const { return m_table; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *printButton() const { return m_print; }

    // What the rows show, from the fields above.
    EstimateSheetContent content() const;

    int numberOfRows(int) override { return EstimateRowCount; }
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &) override { return AutomaticDimension; }

    // Actions.
    void back();
    void print();

    // The one-page document laid out as on screen; kept in pdfData.
    void createEstimatePdf();
    std::optional<QByteArray> pdfData;

    void printControllerWillStartJob(PrintController *) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString appointmentId() const;

    DocumentStore &m_dataBase;
    FileStore &m_files;
    CaseSheetLetterhead m_letterhead;
    TableView *m_table = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_print = nullptr;
};

} // namespace vendara
