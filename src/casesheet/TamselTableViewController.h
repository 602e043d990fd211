#pragma once

#include "casesheet/TamselCells.h"
#include "platform/ui/ink/ToolPicker.h"
#include "platform/ui/lists/TableViewController.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"
#include "views/AppointmentReceiver.h"

#include <QByteArray>
#include <QDate>

#include <array>
#include <optional>

class QPushButton;

namespace vendara {

// The clinic's general examination form: findings to tick (general condition, built,
// nourishment, obesity, oral hygiene, habits, other examinations) and six areas to write in.
// It prints on three pages under the logo; nothing on it is stored.
class TamselTableViewController : public TableViewController,
                                  public AppointmentReceiver,
                                  public PrintControllerDelegate,
                                  public ToolPickerObserver {
    Q_OBJECT
public:
    explicit TamselTableViewController(bool fingerDrawing = false, QWidget *parent = nullptr);
    ~TamselTableViewController() override;

    // The patient the form is for (shown at its top), when the opener hands one over.
    void setAppointment(const CloudAppointmentData &appointment) override;
    std::optional<CloudAppointmentData> appointment;
    // The date written on the form; today when not set.
    std::optional<QDate> date;

    CollectionView *collectionView1;
    CollectionView *habbitsCollectionView;
    CollectionView *builtCollectionView;
    CollectionView *nourishmentCollectionView;
    CollectionView *obesityCollectionView;
    CollectionView *oralHygeineCollectionView;
    CollectionView *otherExaminationsCollectionView;
    ScribbleCanvas *canvasView1;
    ScribbleCanvas *canvasView2;
    ScribbleCanvas *canvasView3;
    ScribbleCanvas *canvasView4;
    ScribbleCanvas *canvasView5;
    ScribbleCanvas *canvasView6;
    static constexpr int RowCount = 11;
    std::array<QWidget *, RowCount> cells{}; // cell0 ... cell10
    QByteArray pdfData;
    // The scale each printed page's rows were drawn at (1: as on screen).
    std::vector<qreal> printedPageScales;

    QPushButton *backButton() const { return m_back; }
    QPushButton *printButton() const { return m_print; }
    QList<ScribbleCanvas *> canvases() const;

    int numberOfRows(int) override { return RowCount; }
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;

    void back();
    void printPage();
    // The three-page document, into pdfData.
    void createPdf();

    void printControllerWillDismissPrinterOptions(PrintController *) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Every row made and laid out at the table's width, as the table shows it.
    void layOutAllRows();
    void configureHeader();

    bool m_fingerDrawing;
    QPushButton *m_back = nullptr;
    QPushButton *m_print = nullptr;
};

} // namespace vendara
