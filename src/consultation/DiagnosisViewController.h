/*
 * Declares the diagnosis step: the case-sheet data handed in by the examination step, the catalog
 * lists kept in sync by listeners, the chosen diagnoses, and the menu's fixed geometry. Public
 * accessors expose the child tables, buttons and menu views.
 */
#pragma once

#include "consultation/ConsultationStep.h"
#include "model/CaseSheetRecords.h"
#include "model/CatalogRecords.h"
#include "model/Document.h"
#include "platform/ui/PopoverPresentationController.h"

#include <QList>
#include <QPointer>

#include <optional>
#include <vector>

class QPushButton;

namespace vendara {

class RegionColumn;
class StepTable;

// Third step of a consultation: diagnoses chosen region by region, new ones filed through
// the add-diagnosis popup, the menu that saves the choice into the appointment, and notes.
class DiagnosisViewController : public ConsultationStep,
                                public PopoverPresentationControllerDelegate {
    Q_OBJECT
public:
    // Builds the three tables, the bar buttons and the notes panel; data arrives only from
    // `viewDidLoad` on.
    DiagnosisViewController(DocumentStore &store, ConsultationSettings settings,
                            QWidget *parent = nullptr);
    ~DiagnosisViewController() override;

    // Set by the previous step before the screen loads; it fills the patient line and receives the
    // chosen diagnoses in `prepare`.
    caseSheetPatientDetailsRef caseSheetPatientData;
    std::optional<caseSheetSymptoms> caseSheetSymptomData;
    std::optional<caseSheetExamination> caseSheetExaminationData;
    // Empty when the patient record has no appointment id, in which case the menu saves nothing.
    std::optional<DocumentRef> appointmentDocumentReference;

    // Catalog regions, kept current by the change listener.
    std::vector<DiagnosisRegion> regionArray;
    std::vector<Diagnosis> diagnosisArray;
    // The diagnoses of the region on screen; no value means no region, and then the middle table
    // has zero rows.
    std::optional<std::vector<Diagnosis>> diagnosisForRegion;
    // The chosen diagnoses, in the order they were chosen; both tables' marks and rows come from
    // this list.
    std::vector<Diagnosis> selectedDiagnosisArray;
    // Taken from the catalog and passed on to the add-diagnosis popup.
    std::optional<qint64> diagnosisCountOnServer;
    // Kept from the doctor's document only to pass on to the prescription step.
    QList<qint64> doctorFavourites;

    // The menu panel's top offset and width, used by `showMenu` and by the button widths in
    // `buildMenu`.
    const qreal menuOrginY = 20;
    const qreal menuWidth = 200;
    const std::vector<ButtonDetail> menuTitlesArray;

    StepTable *regionTableView() const { return m_regions; }
    StepTable *diagnosisTableView() const { return m_diagnoses; }
    StepTable *selectedDiagnosisTableView() const { return m_selected; }
    RegionColumn *regionColumn() const { return m_regionColumn; }
    ScribbleCanvas *diagnosisScribbleSpace() const { return scribbleSpace(); }
    QPushButton *menuButton() const { return m_menuButton; }
    QPushButton *addDiagnosisButton() const { return m_addButton; }
    QWidget *menuBackgroundView() const { return m_menuBackground; }
    QWidget *menuView() const { return m_menuView; }
    QList<QPushButton *> menuButtons() const { return m_menuButtons; }

    // Actions.
    void removeSelectedDiagnosisWithSender(QObject *sender);
    void showMenu();
    void closeMenu();
    void menuClicked(QPushButton *sender);
    void presentAddDiagnosisPopUp();

    void prepare(const StoryboardSegue &segue, QObject *sender) override;

protected:
    void viewDidLoad() override;
    ConsultationStage draftStage() const override { return ConsultationStage::Diagnosis; }
    void saveDraft(ConsultationDraft &draft) const override;
    void restoreDraft(const ConsultationDraft &draft) override;

private:
    void buildMenu();
    void catalogChanged();
    void showFirstRegion();
    void regionTapped(int row);
    void diagnosisSelected(int row);
    void diagnosisDeselected(int row);
    // Adds or removes the menu's layer in a cross-dissolve.
    void fadeMenu(bool in);

    // The tables are children of this controller and are created in the constructor.
    StepTable *m_regions;
    StepTable *m_diagnoses;
    StepTable *m_selected;
    RegionColumn *m_regionColumn;
    QPushButton *m_menuButton;
    QPushButton *m_addButton;
    // The view the menu layer attaches to, chosen in `buildMenu`.
    QPointer<QWidget> m_navControllerView;
    // Parentless between fade-out and the next `showMenu`, which is why the destructor deletes it.
    QPointer<QWidget> m_menuBackground;
    QWidget *m_menuView = nullptr;
    QList<QPushButton *> m_menuButtons;
    // True while a `showFirstRegion` call is posted and has not yet run.
    bool m_firstRegionPending = false;
};

} // namespace vendara
