#pragma once

#include "model/SampleFile.h"
#include "platform/ui/ViewController.h"
#include "therapy/TherapyAppointment.h"
#include "views/AppointmentReceiver.h"
#include "views/ClosureTableSource.h"

#include <QStringList>

#include <optional>
#include <vector>

class QPushButton;

namespace vendara {

class DocumentStore;
class SelectorMark;
class TableView;

// The lab tests a doctor requests for a patient: regions, the tests of the chosen region
// with a tick each, and the chosen tests with a delete button each. Opened for an
// appointment, it starts from the tests kept on it and keeps the choice there on next.
class LabRequestViewController : public ViewController, public AppointmentReceiver {
    Q_OBJECT
public:
    // `store` may be null: nothing is read or kept then. Sample files come from `sampleFolder`.
    explicit LabRequestViewController(DocumentStore *store = nullptr,
                                      QString sampleFolder = SampleFile::resourceFolder(),
                                      QWidget *parent = nullptr);

    std::optional<std::vector<labRequestObject>> labRequestArray;
    std::optional<QStringList> regionArray;
    std::optional<std::vector<labRequestObject>> labRequestForRegion;
    std::vector<labRequestObject> selectedLabRequestArray;

    TableView *regionTableView() const { return m_regionTable; }
    TableView *labRequestTableView() const { return m_labRequestTable; }
    TableView *selectedLabRequestTableView() const { return m_selectedTable; }
    SelectorMark *selectorMark() const { return m_selector; }
    qreal selectorTopConstraint() const;
    QPushButton *backButton() const { return m_backButton; }
    QPushButton *nextButton() const { return m_nextButton; }

    void setAppointment(const CloudAppointmentData &appointment) override;
    const std::optional<TherapyAppointment> &appointment() const { return m_appointment; }

    void removeSelectedRequestWithSender(QObject *sender);
    void back();
    void next();

    void prepare(const StoryboardSegue &segue, QObject *sender) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *regionCell(int row);
    QWidget *testCell(int row);
    QWidget *chosenCell(int row);
    void regionSelected(int row);
    void testSelected(int row);
    void testDeselected(int row);
    void filterRegion(const QString &region);
    void moveSelector(int row, bool animated);
    void startFromStored();
    void layoutColumns();

    DocumentStore *m_store;
    QString m_sampleFolder;
    std::optional<TherapyAppointment> m_appointment;
    QWidget *m_regionColumn;
    TableView *m_regionTable;
    TableView *m_labRequestTable;
    TableView *m_selectedTable;
    SelectorMark *m_selector;
    QList<QWidget *> m_captions;
    QList<QWidget *> m_dividers;
    QWidget *m_emptyChosen;
    QPushButton *m_backButton;
    QPushButton *m_nextButton;
    ClosureTableSource m_regions;
    ClosureTableSource m_tests;
    ClosureTableSource m_chosen;
};

} // namespace vendara
