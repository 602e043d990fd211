// A whole consultation from the demo clinic, driven as a doctor would, ending in the case sheet
// the last step hands on; then the documents it wrote.
#include "ConsultationRig.h"
#include "consultation/AddDiagnosisViewController.h"
#include "consultation/DurationPicker.h"
#include "consultation/SelectedDrugCell1.h"
#include "consultation/StepControls.h"
#include "consultation/SymptomCells.h"
#include "platform/ui/PresentationLayer.h"
#include "support/ValuePrinter.h"

using namespace vendara;
using namespace vendara::test;

namespace {

// A drug without an id maps to -1, so id lists can be compared as plain vectors in their list
// order.
std::vector<qint64> drugIds(const std::vector<DrugRef> &drugs) {
    std::vector<qint64> ids;
    for (const DrugRef &d : drugs) {
        ids.push_back(d->drugId().value_or(-1));
    }
    return ids;
}

QStringList diagnosisNames(const std::vector<Diagnosis> &list) {
    QStringList names;
    for (const Diagnosis &d : list) {
        // An absent name becomes an empty string, so positions still line up with the list.
        names << d.diagnosisName.value_or(QString());
    }
    return names;
}

// The doctor taps the region, then each named entry.
void choose(StepTable *regions, const QString &region, StepTable *items,
            const QStringList &entries) {
    const int regionRow = rowWithText(regions, region);
    // A negative row means the text was not found. A fatal assertion here returns only from
    // `choose`, not from the calling test.
    ASSERT_GE(regionRow, 0) << region.toStdString();
    tapRow(regions, regionRow);
    for (const QString &entry : entries) {
        const int row = rowWithText(items, entry);
        ASSERT_GE(row, 0) << entry.toStdString();
        tapRow(items, row);
    }
}

} // namespace

TEST(Consultation, FromSymptomsToTheCaseSheetWithEverythingTheDoctorChose) {
    ConsultationRig rig;
    // Appointment 5 must have status 3 before the consultation is started.
    const CloudAppointmentData appointment = rig.appointment(5);
    ASSERT_EQ(appointment.appointmentStatus, 3);

    // Symptoms: the booked chip, two symptoms from the lower back, a duration, a period.
    SymptomsViewController *symptoms = rig.start(appointment);
    ASSERT_TRUE(symptoms);
    // The regions arrive asynchronously, so the test polls until all five rows are shown.
    ASSERT_TRUE(waitUntil([&] { return symptoms->regionTableView()->rows() == 5; }));
    // The one chip is the complaint from the booking, with its own duration text.
    ASSERT_EQ(symptoms->symptomsCollectionView()->chips().size(), 1);
    EXPECT_EQ(symptoms->symptomsCollectionView()->chips()[0]->nameLabel->text(),
              QStringLiteral("Lower back pain after lifting - 3 Weeks"));
    choose(symptoms->regionTableView(), QStringLiteral("Lower back"), symptoms->symptomsTableView(),
           {QStringLiteral("Low back pain"), QStringLiteral("Numbness in the leg")});
    ASSERT_EQ(symptoms->selectedSymptomsTableView()->rows(), 2);
    auto *first =
        static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(0));
    // The stepper starts at 1, so two taps show 3. The case sheet later reports this symptom as 3
    // "Day", the period it was never changed from.
    tap(first->durationStepper->incrementButton());
    tap(first->durationStepper->incrementButton());
    EXPECT_EQ(first->durationLabel->text(), QStringLiteral("3"));
    auto *second =
        static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(1));
    // The period picker opens as a presented controller of fixed size, 90 by 150. Choosing "Week"
    // dismisses it and relabels the button.
    tap(second->durationPeriodButton);
    DurationPicker *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = qobject_cast<DurationPicker *>(symptoms->presentedViewController());
        return picker && picker->isAppeared();
    }));
    EXPECT_EQ(picker->size(), QSize(90, 150));
    tap(buttonWithText(picker, QStringLiteral("Week")));
    ASSERT_TRUE(waitUntil([&] { return !symptoms->presentedViewController(); }));
    EXPECT_EQ(second->durationPeriodButton->text(), QStringLiteral("Week"));
    // A single drag, which the case sheet later counts as exactly one stroke.
    scribble(symptoms->symptomsScribbleSpace(), {{40, 30}, {120, 60}, {200, 90}});
    tap(symptoms->nextButton());

    // Examination: a scribble only.
    auto *examination = rig.waitForTop<ExaminationViewController>();
    ASSERT_TRUE(examination);
    scribble(examination->examinationScribbleSpace(), {{60, 40}, {300, 140}, {500, 220}});
    tap(examination->nextButton());

    // Diagnosis: two diagnoses from the lower back, saved through the menu.
    auto *diagnosis = rig.waitForTop<DiagnosisViewController>();
    ASSERT_TRUE(diagnosis);
    ASSERT_TRUE(waitUntil([&] { return diagnosis->regionTableView()->rows() == 5; }));
    choose(diagnosis->regionTableView(), QStringLiteral("Lower back"),
           diagnosis->diagnosisTableView(),
           {QStringLiteral("Sciatica"), QStringLiteral("Lumbar disc prolapse")});
    // "Save" is reached through the menu, which must be visible first. The console capture
    // confirms the action ran. The store is then polled, because the write lands later.
    tap(diagnosis->menuButton());
    ASSERT_TRUE(waitUntil([&] { return diagnosis->menuBackgroundView()->isVisible(); }));
    ConsoleCapture console;
    tap(buttonWithText(diagnosis->menuView(), QStringLiteral("Save")));
    EXPECT_TRUE(console.waitFor(QStringLiteral("Save")));
    const QString appointmentId = *appointment.appointmentId;
    ASSERT_TRUE(waitUntil([&] {
        const Value *stored = rig.get(QStringLiteral("appointments"), appointmentId)
                                  .field(QStringLiteral("diagnosis"));
        return stored && stored->array() && stored->array()->size() == 2;
    }));
    // The stored entries follow the selection order, ids 9 then 7, both under the region id
    // "dxBack".
    EXPECT_EQ(
        *rig.get(QStringLiteral("appointments"), appointmentId).field(QStringLiteral("diagnosis")),
        Value(Value::Array{Value::Map{{"diagnosis_id", 9},
                                      {"diagnosis_name", "Sciatica"},
                                      {"region_id", "dxBack"},
                                      {"region_name", "Lower back"}},
                           Value::Map{{"diagnosis_id", 7},
                                      {"diagnosis_name", "Lumbar disc prolapse"},
                                      {"region_id", "dxBack"},
                                      {"region_name", "Lower back"}}}));

    // A new diagnosis filed under the knee through the popup.
    tap(diagnosis->addDiagnosisButton());
    AddDiagnosisViewController *popup = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        popup = qobject_cast<AddDiagnosisViewController *>(diagnosis->presentedViewController());
        return popup && popup->isAppeared();
    }));
    // The region comes from the existing list, and the name is typed into the first input field.
    tap(popup->existingRegionField());
    ASSERT_TRUE(popup->regionContainerView()->isVisible());
    tapRow(popup->regionInputTableView(),
           rowWithText(popup->regionInputTableView(), QStringLiteral("Knee")));
    EXPECT_EQ(popup->existingRegionField()->text(), QStringLiteral("Knee"));
    QTest::keyClicks(popup->inputField(0), QStringLiteral("Hamstring strain"));
    tap(popup->saveButton());
    // The popup must be gone, and the step's diagnosis list must hold the new id 17. The same 17
    // is checked at the end as the stored diagnosis_count.
    ASSERT_TRUE(waitUntil([&] {
        return !diagnosis->presentedViewController() &&
               std::any_of(diagnosis->diagnosisArray.begin(), diagnosis->diagnosisArray.end(),
                           [](const Diagnosis &d) { return d.diagnosisId == 17; });
    }));
    scribble(diagnosis->diagnosisScribbleSpace(), {{30, 20}, {90, 50}});
    tap(diagnosis->nextButton());

    // Prescription: a template, a single drug, a favourite, quantities and food timing.
    auto *prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    // Ten catalog drugs must be listed before any tap.
    ASSERT_TRUE(waitUntil([&] { return prescription->drugsTableView()->rows() == 10; }));
    // The doctor's favourites (2 and 6) come first.
    EXPECT_EQ(drugIds(prescription->datasourceArray).front(), 2);
    EXPECT_EQ(drugIds(prescription->datasourceArray)[1], 6);
    tapRow(prescription->templatesTableView(),
           rowWithText(prescription->templatesTableView(), QStringLiteral("Acute pain")));
    tapRow(prescription->drugsTableView(),
           rowWithText(prescription->drugsTableView(), QStringLiteral("Paracetamol 500 mg")));
    // The template adds 2, 4 and 5, and the single tap appends paracetamol, id 1, in tap order.
    EXPECT_EQ(drugIds(prescription->selectedDrugsArray), (std::vector<qint64>{2, 4, 5, 1}));
    const int paracetamol =
        rowWithText(prescription->drugsTableView(), QStringLiteral("Paracetamol 500 mg"));
    // The cell is looked up again on each call rather than held, so each check reads the row as
    // currently shown.
    auto favouriteButton = [&] {
        return static_cast<ImageButton *>(
            static_cast<CatalogItemCell *>(prescription->drugsTableView()->cell(paracetamol))
                ->accessoryView());
    };
    EXPECT_FALSE(favouriteButton()->isSelected());
    tap(favouriteButton());
    // The star is polled, because its state changes after the tap rather than at once.
    EXPECT_TRUE(waitUntil([&] { return favouriteButton()->isSelected(); }));
    // It keeps its place in the list until the step opens again.
    EXPECT_EQ(rowWithText(prescription->drugsTableView(), QStringLiteral("Paracetamol 500 mg")),
              paracetamol);

    auto *selected = prescription->selectedDrugsTableView();
    auto *ibuprofen = static_cast<SelectedDrugCell1 *>(selected->cell(0));
    // A quantity button opens the edit menu, and the chosen value becomes the button's text.
    tap(ibuprofen->morningButton);
    EditMenu *menu = prescription->menuController();
    ASSERT_TRUE(menu && menu->isMenuVisible());
    tap(buttonWithText(menu, QStringLiteral("1/2")));
    EXPECT_EQ(ibuprofen->morningButton->text(), QStringLiteral("1/2"));
    auto *pantoprazole = static_cast<SelectedDrugCell1 *>(selected->cell(1));
    // The same menu sets pantoprazole's night count to 2. The food-timing picker then sets
    // "Before" and hides its background.
    tap(pantoprazole->nightButton);
    tap(buttonWithText(menu, QStringLiteral("2")));
    tap(pantoprazole->foodTypeButton);
    ASSERT_TRUE(prescription->pickerBackground && prescription->pickerBackground->isVisible());
    tap(buttonWithText(prescription->pickerContentView, QStringLiteral("Before")));
    EXPECT_FALSE(prescription->pickerBackground->isVisible());
    // Thiocolchicoside (5) is taken off again.
    tap(static_cast<SelectedDrugCell1 *>(selected->cell(2))->deleteButton);
    ASSERT_TRUE(waitUntil([&] { return selected->rows() == 3; }));
    scribble(prescription->prescriptionScribbleSpace(), {{50, 70}, {150, 120}, {210, 160}});
    // The drawing's bottom edge is taken before leaving the step. The case sheet's prescription
    // note height must equal it.
    const qreal prescriptionBottom =
        prescription->prescriptionScribbleSpace()->drawing().bounds().bottom();
    tap(prescription->nextButton());

    // The case sheet has it all.
    ASSERT_TRUE(waitUntil([&] { return rig.caseSheet != nullptr; }));
    const CaseSheetModal &sheet = *rig.caseSheet;
    ASSERT_TRUE(sheet.patientDetails);
    const caseSheetPatientDetails &patient = *sheet.patientDetails;
    EXPECT_EQ(patient.name(), appointment.patientFirstName);
    EXPECT_EQ(patient.age(), appointment.patientAge);
    EXPECT_EQ(patient.gender(), appointment.patientGender);
    EXPECT_EQ(patient.patientId(), appointment.patientId);
    EXPECT_EQ(patient.patientViewableId(), appointment.patientViewableId);
    EXPECT_EQ(patient.appointmentDate(), appointment.appointmentDate);
    EXPECT_EQ(patient.appointmentId(), appointment.appointmentId);
    EXPECT_EQ(patient.reviewIn, 15);
    ASSERT_TRUE(patient.diagnosis);
    // Only the two selected diagnoses are listed. The knee diagnosis was added to the catalog but
    // never selected.
    EXPECT_EQ(diagnosisNames(*patient.diagnosis),
              (QStringList{QStringLiteral("Sciatica"), QStringLiteral("Lumbar disc prolapse")}));

    ASSERT_TRUE(sheet.symptoms());
    // Ids 9 and 11 come from the catalog. The first symptom has 3 from the stepper with the
    // default period, and the second has 1 with the picked "Week".
    EXPECT_EQ(sheet.symptoms()->symptoms,
              (std::vector<Symptom>{
                  {9, QStringLiteral("Low back pain"), 3, QStringLiteral("Day")},
                  {11, QStringLiteral("Numbness in the leg"), 1, QStringLiteral("Week")}}));
    ASSERT_TRUE(sheet.symptoms()->symptomNotes);
    EXPECT_EQ(sheet.symptoms()->symptomNotes->strokes().size(), 1u);
    // Each note height is the bottom of that drawing's bounds, and it must be positive for a drawn
    // note.
    EXPECT_EQ(sheet.symptoms()->symptomNoteHeight,
              sheet.symptoms()->symptomNotes->bounds().bottom());
    EXPECT_GT(sheet.symptoms()->symptomNoteHeight, 0);

    ASSERT_TRUE(sheet.examination());
    ASSERT_TRUE(sheet.examination()->examinationNote);
    EXPECT_EQ(sheet.examination()->examinationNoteHeight,
              sheet.examination()->examinationNote->bounds().bottom());

    ASSERT_TRUE(sheet.diagnosis());
    EXPECT_EQ(sheet.diagnosis()->diagnosis, *patient.diagnosis);
    ASSERT_TRUE(sheet.diagnosis()->diagnosisNotes);

    ASSERT_TRUE(sheet.prescription());
    const auto &drugs = sheet.prescription()->prescription;
    // Drug 2 has a morning count of "1/2" set in the menu. Drug 4 has night "2", "Before" and its
    // catalog course. Drug 1 carries the star set during this step.
    EXPECT_EQ(drugIds(drugs), (std::vector<qint64>{2, 4, 1}));
    EXPECT_EQ(drugs[0]->morningCount, QStringLiteral("1/2"));
    EXPECT_EQ(drugs[0]->nightCount, QStringLiteral("1")); // the catalog's default
    EXPECT_EQ(drugs[1]->nightCount, QStringLiteral("2"));
    EXPECT_EQ(drugs[1]->takingType, QStringLiteral("Before"));
    EXPECT_EQ(drugs[1]->course, QStringLiteral("10 days"));
    EXPECT_EQ(drugs[2]->isFavourited, true);
    // The catalog's own instances.
    EXPECT_EQ(drugs[0].get(), drugWithId(prescription->allDrugsArray, 2).get());
    ASSERT_TRUE(sheet.prescription()->prescriptionNotes);
    EXPECT_EQ(sheet.prescription()->prescriptionNoteHeight, prescriptionBottom);

    // The documents: the favourite joined the doctor's, the diagnosis joined the catalog.
    ASSERT_TRUE(waitUntil([&] {
        const DocumentSnapshot doctor = rig.get(QStringLiteral("doctors"), DoctorId);
        return favouriteDrugsFrom(&doctor).contains(1);
    }));
    const DocumentSnapshot doctor = rig.get(QStringLiteral("doctors"), DoctorId);
    EXPECT_EQ(favouriteDrugsFrom(&doctor), (QList<qint64>{2, 6, 1}));
    const DocumentSnapshot knee = rig.get(QStringLiteral("diagnosis"), QStringLiteral("dxKnee"));
    const Value::Array &kneeEntries = *knee.field(QStringLiteral("diagnosis"))->array();
    // The knee document's last entry is the new diagnosis, and the shared counter now reads 17.
    EXPECT_EQ(kneeEntries.back(),
              Value(Value::Map{{"diagnosis_id", 17}, {"diagnosis_name", "Hamstring strain"}}));
    EXPECT_EQ(*rig.get(QStringLiteral("diagnosis"), QStringLiteral("diagnosis_count"))
                   .field(QStringLiteral("count")),
              Value(17));
}

TEST(Consultation, GoingBackKeepsTheEarlierStepAndGoingOnBuildsTheNextAfresh) {
    ConsultationRig rig;
    // Appointment 4 goes through Symptoms with nothing chosen, then gets one examination stroke
    // and one neck diagnosis.
    SymptomsViewController *symptoms = rig.start(rig.appointment(4));
    ASSERT_TRUE(symptoms);
    tap(symptoms->nextButton());
    auto *examination = rig.waitForTop<ExaminationViewController>();
    ASSERT_TRUE(examination);
    scribble(examination->examinationScribbleSpace(), {{60, 120}, {200, 180}});
    tap(examination->nextButton());

    auto *diagnosis = rig.waitForTop<DiagnosisViewController>();
    ASSERT_TRUE(diagnosis);
    ASSERT_TRUE(waitUntil([&] { return diagnosis->regionTableView()->rows() == 5; }));
    choose(diagnosis->regionTableView(), QStringLiteral("Neck"), diagnosis->diagnosisTableView(),
           {QStringLiteral("Whiplash injury")});
    tap(diagnosis->nextButton());
    auto *prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    // The patient record held here is checked later as the same object the new diagnosis step
    // receives.
    const caseSheetPatientDetailsRef patient = prescription->caseSheetPatientData;
    ASSERT_TRUE(patient && patient->diagnosis);
    EXPECT_EQ(diagnosisNames(*patient->diagnosis), QStringList{QStringLiteral("Whiplash injury")});

    // Back twice: the examination is as it was left.
    tap(prescription->backButton());
    // Going back returns the same controller instances (pointer equality), with their drawings
    // untouched.
    ASSERT_EQ(rig.waitForTop<DiagnosisViewController>(), diagnosis);
    tap(diagnosis->backButton());
    ASSERT_EQ(rig.waitForTop<ExaminationViewController>(), examination);
    EXPECT_EQ(examination->examinationScribbleSpace()->drawing().strokes().size(), 1u);

    // Forward again: a new diagnosis step with nothing chosen; the same patient record now
    // holds the second choice.
    tap(examination->nextButton());
    // A new diagnosis controller starts with an empty selection but is handed the same patient
    // record.
    auto *again = rig.waitForTop<DiagnosisViewController>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->selectedDiagnosisArray.empty());
    EXPECT_EQ(again->caseSheetPatientData, patient);
    ASSERT_TRUE(waitUntil([&] { return again->regionTableView()->rows() == 5; }));
    choose(again->regionTableView(), QStringLiteral("Knee"), again->diagnosisTableView(),
           {QStringLiteral("ACL sprain"), QStringLiteral("Meniscal tear")});
    tap(again->nextButton());
    ASSERT_TRUE(rig.waitForTop<PrescriptionViewController>());
    // The patient's diagnosis list is replaced, not extended: the whiplash entry from the first
    // pass is gone.
    EXPECT_EQ(diagnosisNames(*patient->diagnosis),
              (QStringList{QStringLiteral("ACL sprain"), QStringLiteral("Meniscal tear")}));
    // The examination note is the one drawn before going back: 120 to 180 with the pen.
    EXPECT_EQ(again->caseSheetExaminationData->examinationNoteHeight,
              examination->examinationScribbleSpace()->drawing().bounds().bottom());
}
