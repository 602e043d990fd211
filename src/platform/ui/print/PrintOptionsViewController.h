#pragma once

#include "platform/print/CupsPrinting.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"

#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace vendara {

class PrintController;

// The printer options card of PrintController: Cancel and Print above a list of printers and
// the job's fixed settings (sides, orientation, paper) and, when shown, the copies control.
class PrintOptionsViewController : public ViewController,
                                   private TableViewDataSource,
                                   private TableViewDelegate {
    Q_OBJECT
public:
    explicit PrintOptionsViewController(PrintController *controller);

    // The printers found; `preferred` is selected when it is among them, else the first.
    void setPrinters(const QList<cups::Printer> &printers,
                     const std::optional<cups::Printer> &preferred);
    // Whether the printers are still being looked for.
    bool isSearching() const { return m_searching; }
    QList<cups::Printer> printers() const { return m_printers; }
    std::optional<cups::Printer> selectedPrinter() const;

    TableView *tableView() const { return m_table; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }
    // nullptr when the copies control is hidden.
    QSpinBox *copiesControl() const;
    // The row of printer `index` (for a tap).
    QWidget *printerCell(int index) const;

    QSize sizeHint() const override { return {460, 520}; }

protected:
    void viewDidLoad() override;

private:
    int numberOfSections() override { return 2; }
    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;
    QString titleForHeader(int section) override;
    void didSelectRow(const IndexPath &indexPath) override;

    QList<std::pair<QString, QString>> settingRows() const;
    void updatePrintButton();

    QPointer<PrintController> m_controller;
    TableView *m_table = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_cancel = nullptr;
    QPointer<QSpinBox> m_copies;
    QList<cups::Printer> m_printers;
    int m_selected = -1;
    int m_copyCount = 1;
    bool m_searching = true;
};

} // namespace vendara
