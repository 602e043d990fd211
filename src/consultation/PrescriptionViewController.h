/*
 * Declares the prescription step of a consultation, a ConsultationStep whose draftStage is always
 * Prescription. It carries the patient, symptom, examination and diagnosis records from the case
 * sheet, along with the doctor's favourite drug ids. It holds drug and template lists and the
 * drugs chosen so far, shown through three StepTable views and a SearchBar. The quantity menu and
 * the food picker share the selectedButton, selectedDrug and selectedTime state. The step's
 * drawing area is the base class's scribble space, reached through prescriptionScribbleSpace.
 */
#pragma once

#include "consultation/ConsultationStep.h"
#include "model/CaseSheetRecords.h"
#include "model/CatalogRecords.h"
#include "model/Document.h"
#include "platform/base/TextSearchIndex.h"

#include <QList>
#include <QPointer>

#include <optional>
#include <vector>

// These classes are only used through pointers here, so forward declarations are enough and their
// headers stay out of this one.
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace vendara {

class EditMenu;
class SearchBar;
class StepTable;

// Last step before the case sheet: drugs chosen singly or by template, favourites, search,
// quantities and food timing on each chosen drug, and notes.
class PrescriptionViewController : public ConsultationStep {
    Q_OBJECT
public:
    PrescriptionViewController(DocumentStore &store, ConsultationSettings settings,
                               QWidget *parent = nullptr);
    ~PrescriptionViewController() override;

    caseSheetPatientDetailsRef caseSheetPatientData;
    // Each optional stays empty until its earlier step's record has been handed over, so readers
    // must check it before use.
    std::optional<caseSheetSymptoms> caseSheetSymptomData;
    std::optional<caseSheetExamination> caseSheetExaminationData;
    std::optional<caseSheetDiagnosis> caseSheetDiagnosisData;
    // Empty until a favourites list arrives; an empty list is a different state from no list at
    // all.
    std::optional<QList<qint64>> doctorFavouritedDrugs;

    std::vector<DrugRef> allDrugsArray;
    std::vector<DrugRef> datasourceArray;
    std::vector<DrugTemplateRef> templateArray;
    std::vector<DrugRef> selectedDrugsArray;

    // State of the quantity menu and the food picker.
    QPointer<QPushButton> selectedButton;
    DrugRef selectedDrug;
    int selectedTime = 0;
    QPointer<QWidget> pickerBackground;
    QPointer<QWidget> pickerContentView;
    QPointer<QWidget> navBarView;
    // Being const, these two members make the class non-assignable, and pickerViewChoises must be
    // filled in the constructor's initialiser list.
    const int buttonHeight = 36;
    const std::vector<ButtonDetail> pickerViewChoises;

    StepTable *drugsTableView() const { return m_drugs; }
    StepTable *templatesTableView() const { return m_templates; }
    StepTable *selectedDrugsTableView() const { return m_selected; }
    SearchBar *medicineSearchBar() const { return m_searchBar; }
    QWidget *diagnosisView() const { return m_diagnosisView; }
    QPushButton *searchButton() const { return m_searchButton; }
    qreal searchBarLeading() const { return m_searchBarLeading; }
    // No canvas of its own: this returns the scribble space owned by ConsultationStep.
    ScribbleCanvas *prescriptionScribbleSpace() const { return scribbleSpace(); }
    EditMenu *menuController() const;

    // Actions.
    void favouriteDrugWithSender(QObject *sender);
    void removeSelectedPrescriptionWithSender(QObject *sender);
    void search();
    void searchBarTextDidChange(const QString &text);
    void searchBarCancelButtonClicked();
    void searchBarTextDidEndEditing();
    void showQuantitySelectionMenu(QPushButton *sender);
    void zeroSelected();
    void halfSelected();
    void oneSelected();
    void twoSelected();
    void showFoodTypePicker(QPushButton *sender);
    void foodPickerClicked(QPushButton *sender);
    void closePicker();

    void prepare(const StoryboardSegue &segue, QObject *sender) override;

protected:
    void viewDidLoad() override;
    ConsultationStage draftStage() const override { return ConsultationStage::Prescription; }
    // Stores and reloads this step's state in a ConsultationDraft, so a draft can be resumed at
    // this stage.
    void saveDraft(ConsultationDraft &draft) const override;
    void restoreDraft(const ConsultationDraft &draft) override;

    void resizeEvent(QResizeEvent *event) override;

private:
    void catalogDocumentAdded(const DocumentSnapshot &document);
    void favouritesArrived(const QList<qint64> &favourites);
    void drugSelected(int row);
    void drugDeselected(int row);
    void templateSelected(int row);
    void templateDeselected(int row);
    void configureDrugCell(QWidget *cell, int row);
    void configureSelectedCell(QWidget *cell, int row);
    void quantityPicked(const QString &quantity);
    void slideSearchBar(qreal leading);
    void placeSearchBar();
    void showEmptyDrugList();

    StepTable *m_drugs;
    StepTable *m_templates;
    StepTable *m_selected;
    QWidget *m_drugsPanel;
    QWidget *m_diagnosisView;
    QPushButton *m_searchButton;
    SearchBar *m_searchBar;
    QLabel *m_columnHeader;
    QVariantAnimation *m_searchSlide;
    // Current left offset of the search bar, changed by slideSearchBar through m_searchSlide and
    // read through searchBarLeading.
    qreal m_searchBarLeading = 0;
    bool m_searching = false;
    bool m_favouritesFirst = false; // the drug list has had its favourites put first
    TextSearchIndex m_drugNames;    // of allDrugsArray, in its order
    // Held weakly, so the edit menu may be destroyed elsewhere without leaving a dangling pointer.
    QPointer<EditMenu> m_menu;
};

} // namespace vendara
