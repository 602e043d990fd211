#pragma once

#include "model/CatalogRecords.h"
#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <optional>
#include <vector>

namespace vendara {

class DocumentStore;
class OverlayLayer;
class SegmentedControl;
class StepTable;

// The popup of the diagnosis step that files new diagnoses in the catalog, under an
// existing region or a new one ("addDiagnois").
class AddDiagnosisViewController : public ViewController {
    Q_OBJECT
public:
    explicit AddDiagnosisViewController(DocumentStore &store, QWidget *parent = nullptr);

    std::optional<std::vector<DiagnosisRegion>> diagnosisRegionArray;
    std::optional<qint64> diagnosisCountOnServer;
    int numberOfRows = 1;
    std::optional<QString> selectedRegionId;

    StepTable *diagnosisInputTableView() const { return m_inputs; }
    StepTable *regionInputTableView() const { return m_regionList; }
    SegmentedControl *inputSegmentedControl() const { return m_segments; }
    QWidget *existingRegionStack() const { return m_existingStack; }
    QLineEdit *existingRegionField() const { return m_existingField; }
    QWidget *newRegionStack() const { return m_newStack; }
    QLineEdit *newRegionField() const { return m_newField; }
    QWidget *regionContainerView() const { return m_regionContainer; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    // Shown while the clinic's store is out of reach.
    QLabel *offlineNote() const { return m_offlineNote; }
    QPushButton *addRowButton() const { return m_addRow; }
    // The text field (tag 1) of an input row.
    QLineEdit *inputField(int row) const;

    // Actions.
    void segmentChanged();
    void addNewCell();
    void closeRegionInput();
    void closePopUp();
    void addDiagnosis();
    // The existing-region field never edits: it opens the region list instead.
    bool textFieldShouldBeginEditing(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void regionPicked(int row);
    void placeRegionContainer();
    void refuse(const QString &message);

    DocumentStore &dataBase;
    SegmentedControl *m_segments;
    QWidget *m_existingStack;
    QLineEdit *m_existingField;
    QWidget *m_newStack;
    QLineEdit *m_newField;
    StepTable *m_inputs;
    QPushButton *m_addRow;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QLabel *m_offlineNote;
    OverlayLayer *m_regionLayer;
    QWidget *m_regionContainer;
    StepTable *m_regionList;
    // What each input row holds, kept apart from the rows so that none is lost to scrolling.
    QStringList m_typed{QString()};
};

} // namespace vendara
