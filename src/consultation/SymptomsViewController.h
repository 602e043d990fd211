/*
 * Declares the first consultation step. Its public vectors hold the screen's state, and the tables
 * read that state through callbacks. appointmentDetails comes from setAppointment, regionArray
 * from the catalog read, and selectedSymptoms from taps, from the duration controls and from a
 * restored draft. As a DurationPicker delegate it takes back the period chosen for a row, and the
 * accessors expose its tables and notes.
 */
#pragma once

#include "consultation/ConsultationStep.h"
#include "consultation/DurationPicker.h"
#include "model/CaseSheetRecords.h"
#include "model/CatalogRecords.h"
#include "platform/ui/PopoverPresentationController.h"
#include "views/AppointmentReceiver.h"

#include <optional>
#include <vector>

namespace vendara {

class RegionColumn;
class StepTable;
class Stepper;
class SymptomChips;

// First step of a consultation: the symptoms reported at booking as chips, symptoms chosen
// from the catalog region by region with how long the patient has had them, and notes.
class SymptomsViewController : public ConsultationStep,
                               public AppointmentReceiver,
                               public DurationPickerDelegate,
                               public PopoverPresentationControllerDelegate {
    Q_OBJECT
public:
    SymptomsViewController(DocumentStore &store, ConsultationSettings settings,
                           QWidget *parent = nullptr);

    void setAppointment(const CloudAppointmentData &appointment) override;

    // Set through setAppointment. When empty, viewDidLoad shows no patient line and no chips, and
    // openDraft keeps no draft.
    std::optional<CloudAppointmentData> appointmentDetails;
    // The symptoms reported at booking, each shown as one chip.
    std::optional<std::vector<CloudSymptomObject>> userSelectedSymptoms;
    // The catalog, in "region_id" order, appended to by catalogArrived.
    std::vector<SymptomsByRegion> regionArray;
    // Empty until the catalog arrives; while it is empty the catalog table has no rows.
    std::optional<std::vector<Symptom>> symptomsForRegion;
    // Indexed by the rows of the chosen table. This is what drafts save and what the examination
    // step receives.
    std::vector<Symptom> selectedSymptoms;

    SymptomChips *symptomsCollectionView() const { return m_chips; }
    StepTable *regionTableView() const { return m_regions; }
    StepTable *symptomsTableView() const { return m_symptoms; }
    StepTable *selectedSymptomsTableView() const { return m_selected; }
    RegionColumn *regionColumn() const { return m_regionColumn; }
    ScribbleCanvas *symptomsScribbleSpace() const { return scribbleSpace(); }

    // Actions.
    void removeSelectedSymptomWithSender(QObject *sender);
    void durationChanged(Stepper *sender);
    void showPicker(QPushButton *sender);
    // indexPath.row is a row of the chosen table.
    void durationPeriodPicked(const IndexPath &indexPath, const QString &title) override;

    void prepare(const StoryboardSegue &segue, QObject *sender) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    ConsultationStage draftStage() const override { return ConsultationStage::Symptoms; }
    void saveDraft(ConsultationDraft &draft) const override;
    void restoreDraft(const ConsultationDraft &draft) override;

private:
    // The consultation of this appointment kept from before: offered back, else a new one.
    void openDraft();
    void resumeDraft(const QString &path, const ConsultationDraft &draft);
    // Set on the first viewDidAppear so that openDraft runs only once.
    bool m_draftOpened = false;

    void catalogArrived(std::vector<SymptomsByRegion> regions);
    void regionTapped(int row);
    void symptomSelected(int row);
    void symptomDeselected(int row);
    void configureSelectedCell(QWidget *cell, int row);
    // The row in the chosen table whose cell contains `control`, found through the control's
    // parents.
    std::optional<int> selectedRowOf(QWidget *control) const;

    SymptomChips *m_chips;
    StepTable *m_regions;
    StepTable *m_symptoms;
    StepTable *m_selected;
    RegionColumn *m_regionColumn;
};

} // namespace vendara
