// Each step's own rules, driven on screen against a real store.
#include "ConsultationRig.h"
#include "consultation/AddDiagnosisViewController.h"
#include "consultation/SelectedDrugCell1.h"
#include "consultation/StepControls.h"
#include "consultation/StepRules.h"
#include "consultation/SymptomCells.h"
#include "model/ClinicalCatalog.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "support/ValuePrinter.h"
#include "views/LoadingOverlay.h"

using namespace vendara;
using namespace vendara::test;

namespace {

// Builds one symptoms document: the region's id and name, plus its symptom maps as an array.
Value::Map symptomRegion(int regionId, const char *name, Value::Array symptoms) {
    return {{"region_id", regionId}, {"region_name", name}, {"symptoms", Value(symptoms)}};
}

// A drug document with fixed doses and "After" food timing. Only the id, the name and the course
// change between calls.
Value drugEntry(int id, const char *name, const char *course = "5 days") {
    return Value::Map{{"drug_id", id},  {"drug_name", name}, {"morning", "1"},  {"after_noon", "0"},
                      {"evening", "0"}, {"night", "1"},      {"food", "After"}, {"course", course}};
}

// The cell's image name is how these checks read the selection mark: "cellSelected" or
// "cellDeselected".
QString imageOf(StepTable *table, int row) {
    return static_cast<CatalogItemCell *>(table->cell(row))->imageName();
}

// A store whose reads fail, as a lost database does.
class UnreadableStore : public DocumentStore {
public:
    QString backendName() const override { return QStringLiteral("unreadable"); }
    // Set by the test so that doGet can look for the loading overlay in this window.
    QWidget *window = nullptr;
    // Records whether the overlay was already up when the read started, so the test can check both
    // the showing and the hiding.
    bool overlayWhileReading = false;

protected:
    void doGet(const Query &, QueryCallback completion) override {
        // The overlay is sampled at the moment of the call, before the failure is delivered.
        overlayWhileReading = window && viewWithTag(window, LoadingOverlayTag) != nullptr;
        // The failure is posted to the main queue rather than called at once, so the completion
        // arrives later, the way a real store delivers it.
        MainQueue::post(this, [completion] {
            const StoreError error{QStringLiteral("the disk is gone")};
            // A null result together with an error is the failure path. The error lives only for
            // this call.
            completion(nullptr, &error);
        });
    }
    // The remaining operations do nothing and never call back; the symptoms step only reads.
    void doListen(quint64, const Query &) override {}
    void doStopListening(quint64) override {}
    void doGetCounts(const CountQuery &, CountCallback) override {}
    void doListenCounts(quint64, const CountQuery &) override {}
    void doCommit(WriteBatch, const QString &, WriteCompletion) override {}
    void doRecordAccountEvent(const AuditRecord &, WriteCompletion) override {}
    void doReadAudit(const AuditFilter &, AuditCallback) override {}
};

// Pushes without animation and then waits until the step is on top before returning it.
template <typename T> T *openStep(ConsultationRig &rig, const QString &scene) {
    auto *step = qobject_cast<T *>(rig.board.instantiateViewController(scene));
    rig.navigation->pushViewController(step, false);
    return rig.waitForTop<T>();
}

} // namespace

TEST(SymptomsStep, SymptomsWithoutIdShareTheirMarkAndTheirDeleteButton) {
    ConsultationRig rig(false);
    rig.put({QStringLiteral("symptoms"), QStringLiteral("b")},
            symptomRegion(2, "Shoulder", {Value::Map{{"id", 5}, {"name", "Night pain"}}}));
    rig.put({QStringLiteral("symptoms"), QStringLiteral("a")},
            symptomRegion(1, "Head",
                          {Value::Map{{"name", "Dizziness"}}, Value::Map{{"name", "Nausea"}},
                           Value::Map{{"id", 3}, {"name", "Headache"}}}));
    SymptomsViewController *step = rig.start(std::nullopt);
    ASSERT_TRUE(step);
    StepTable *items = step->symptomsTableView();
    // The head region's three symptoms are listed: Dizziness, Nausea, Headache.
    ASSERT_TRUE(waitUntil([&] { return items->rows() == 3; }));
    // Ordered by "region_id": the head first, chosen, its symptoms listed.
    EXPECT_EQ(rowWithText(step->regionTableView(), QStringLiteral("Head")), 0);
    EXPECT_TRUE(step->regionTableView()->isRowSelected(0));
    // No appointment is passed, so no symptoms arrive preselected and no chips are shown.
    EXPECT_TRUE(step->symptomsCollectionView()->chips().isEmpty());

    // Tapping Dizziness selects it. Because the mark is looked up by id, Nausea also shows as
    // selected once the table reloads.
    tapRow(items, 0);
    EXPECT_EQ(imageOf(items, 0), QStringLiteral("cellSelected"));
    // The other symptom without id counts as chosen too.
    step->symptomsTableView()->reloadData();
    EXPECT_EQ(imageOf(items, 1), QStringLiteral("cellSelected"));
    EXPECT_EQ(imageOf(items, 2), QStringLiteral("cellDeselected"));
    tapRow(items, 1); // takes the first id-less one off again
    // The tap on Nausea matched the selected Dizziness by its absent id and took it off.
    EXPECT_TRUE(step->selectedSymptoms.empty());

    tapRow(items, 0);
    // Dizziness and Headache are now selected.
    tapRow(items, 2);
    step->symptomsTableView()->reloadData();
    // Nausea has no id either: the tap takes Dizziness off instead of adding it.
    tapRow(items, 1);
    ASSERT_EQ(step->selectedSymptoms.size(), 1u);
    EXPECT_EQ(step->selectedSymptoms.front().id, 3);
    // With no id-less symptom left in the list, this tap adds Nausea.
    tapRow(items, 1);
    ASSERT_EQ(step->selectedSymptomsTableView()->rows(), 2);
    auto *anonymous =
        static_cast<selectedSymptomsCell *>(step->selectedSymptomsTableView()->cell(1));
    EXPECT_EQ(anonymous->SymptomNameLabel->text(), QStringLiteral("Nausea"));
    // The delete button's tag is the symptom id, and 0 for one without an id. That tag goes to the
    // tag removal, which takes off every id-less entry.
    EXPECT_EQ(viewTag(anonymous->deleteButton), 0);
    tap(anonymous->deleteButton);
    ASSERT_TRUE(waitUntil([&] { return step->selectedSymptomsTableView()->rows() == 1; }));
    // Only Headache (id 3) remains; Nausea went with the id-less tag.
    EXPECT_EQ(step->selectedSymptoms.front().id, 3);
    EXPECT_EQ(imageOf(items, 0), QStringLiteral("cellDeselected"));
}

// The store here is the failing one above, set up without the rig, so the read error reaches the
// step.
TEST(SymptomsStep, AFailedCatalogReadSaysSoAndTakesTheOverlayAway) {
    UnreadableStore store;
    ConsoleCapture console;
    Window window;
    store.window = &window;
    // The window gets a real size and is shown before the push, so the step appears and starts its
    // read.
    window.resize(1024, 768);
    auto *navigation = new NavigationController(new ViewController);
    window.setRootViewController(navigation);
    window.show();
    // The root controller must have appeared before the symptoms step is pushed.
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController()->isAppeared(); }));
    // The step is built directly around the failing store, with no appointment.
    auto *step = new SymptomsViewController(store, {});
    navigation->pushViewController(step, false);
    ASSERT_TRUE(waitUntil([&] { return step->isAppeared(); }));
    EXPECT_TRUE(
        console.waitFor(QStringLiteral("Error while fetching symptoms : the disk is gone")));
    EXPECT_TRUE(store.overlayWhileReading);
    // After the failure the overlay is removed, and both tables stay empty.
    EXPECT_TRUE(waitUntil([&] { return !viewWithTag(&window, LoadingOverlayTag); }));
    EXPECT_EQ(step->regionTableView()->rows(), 0);
    EXPECT_EQ(step->symptomsTableView()->rows(), 0);
}

TEST(SymptomsStep, StepperSetsTheNumberAndRegionsSwitchTheList) {
    ConsultationRig rig;
    SymptomsViewController *step = rig.start(rig.appointment(5));
    ASSERT_TRUE(step);
    // The first region of the rig's catalog lists four symptoms, starting with "Neck pain".
    ASSERT_TRUE(waitUntil([&] { return step->symptomsTableView()->rows() == 4; }));
    EXPECT_EQ(step->symptomsForRegion->front().name, QStringLiteral("Neck pain"));
    tapRow(step->regionTableView(), 3);
    // Selecting region 3 deselects region 0 and replaces the list of symptoms.
    EXPECT_TRUE(step->regionTableView()->isRowSelected(3));
    EXPECT_FALSE(step->regionTableView()->isRowSelected(0));
    EXPECT_EQ(step->symptomsForRegion->front().name, QStringLiteral("Knee pain on stairs"));
    // The selector bar springs beside the tapped row.
    const QRect row = step->regionTableView()->view()->rectForRow({0, 3});
    auto *bar = step->regionColumn()->selectorBar();
    // The constraint jumps straight to the row's top, while the bar itself gets there over time,
    // hence the wait.
    EXPECT_EQ(bar->selectorTopConstraint(), row.top());
    EXPECT_TRUE(waitUntil([&] { return bar->y() == row.top(); }));

    // Tapping a symptom adds a selected row that starts at a duration of 1 with the period "Day".
    tapRow(step->symptomsTableView(), 1);
    auto *cell = static_cast<selectedSymptomsCell *>(step->selectedSymptomsTableView()->cell(0));
    EXPECT_EQ(cell->durationLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(cell->durationPeriodButton->text(), QStringLiteral("Day"));
    // Three increments take the duration from 1 to 4, which is written back to the selected
    // symptom.
    for (int i = 0; i < 3; ++i) {
        tap(cell->durationStepper->incrementButton());
    }
    EXPECT_EQ(cell->durationStepper->value(), 4.0);
    EXPECT_EQ(cell->durationLabel->text(), QStringLiteral("4"));
    EXPECT_EQ(step->selectedSymptoms.front().duration, 4);
    // The row reads "4 Days", "4 Months"; the symptom keeps the period as picked.
    EXPECT_EQ(cell->durationPeriodButton->text(), QStringLiteral("Days"));
    // The row's index path is {0, 0}: the first selected symptom.
    step->durationPeriodPicked({0, 0}, QStringLiteral("Month"));
    EXPECT_EQ(cell->durationPeriodButton->text(), QStringLiteral("Months"));
    EXPECT_EQ(step->selectedSymptoms.front().period, QStringLiteral("Month"));
    // Three decrements take 4 back to 1, so the label returns to the singular "Month".
    for (int i = 0; i < 3; ++i) {
        tap(cell->durationStepper->decrementButton());
    }
    EXPECT_EQ(cell->durationLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(cell->durationPeriodButton->text(), QStringLiteral("Month"));
    EXPECT_EQ(step->selectedSymptoms.front().period, QStringLiteral("Month"));

    // A changed symptom is not taken off by the deselect rule, only by the tap rule.
    EXPECT_EQ(imageOf(step->symptomsTableView(), 1), QStringLiteral("cellSelected"));
    // The tap rule matches by id, so the symptom is removed although its duration and period have
    // changed.
    tapRow(step->symptomsTableView(), 1);
    EXPECT_TRUE(step->selectedSymptoms.empty());
}

// The step is opened on its own, so there is no symptom step and no appointment.
TEST(ExaminationStep, WithoutSymptomsOrStrokesItHandsOnNothingAndHeightZero) {
    ConsultationRig rig;
    auto *examination = openStep<ExaminationViewController>(rig, "examinationScreen");
    ASSERT_TRUE(examination);
    tap(examination->nextButton());
    auto *diagnosis = rig.waitForTop<DiagnosisViewController>();
    ASSERT_TRUE(diagnosis);
    // Symptom and patient data are absent, not empty. The examination data exists and is the empty
    // scribble note: no drawing, height 0.
    EXPECT_FALSE(diagnosis->caseSheetSymptomData);
    EXPECT_FALSE(diagnosis->caseSheetPatientData);
    ASSERT_TRUE(diagnosis->caseSheetExaminationData);
    EXPECT_FALSE(diagnosis->caseSheetExaminationData->examinationNote);
    EXPECT_EQ(diagnosis->caseSheetExaminationData->examinationNoteHeight, 0);
}

TEST(DiagnosisStep, EveryMenuEntryPrintsItsTitleAndSavesTheChoice) {
    ConsultationRig rig;
    SymptomsViewController *symptoms = rig.start(rig.appointment(5));
    ASSERT_TRUE(symptoms);
    tap(symptoms->nextButton());
    tap(rig.waitForTop<ExaminationViewController>()->nextButton());
    auto *step = rig.waitForTop<DiagnosisViewController>();
    ASSERT_TRUE(step);
    // Diagnosis regions load asynchronously; the rig's catalog has five.
    ASSERT_TRUE(waitUntil([&] { return step->regionTableView()->rows() == 5; }));
    const QString id = *rig.appointment(5).appointmentId;
    // Reads the appointment's diagnosis field afresh on each call; a missing field gives an empty
    // Value.
    auto stored = [&] {
        const DocumentSnapshot appointment = rig.get(QStringLiteral("appointments"), id);
        const Value *value = appointment.field(QStringLiteral("diagnosis"));
        return value ? *value : Value();
    };
    // The booking already stores one diagnosis, so the first entry, Print with none chosen, can be
    // seen shrinking it to zero.
    ASSERT_EQ(stored().array()->size(), 1u); // from the booking

    struct Case {
        QString entry;
        qsizetype chosen;
    };
    // Each row gives a menu entry and the number of diagnoses chosen before it is tapped. The
    // selection carries over, so Save keeps the two chosen for "Go to exercise".
    const Case cases[] = {{QStringLiteral("Print"), 0},
                          {QStringLiteral("Estimate"), 1},
                          {QStringLiteral("Go to exercise"), 2},
                          {QStringLiteral("Save"), 2}};
    for (const Case &c : cases) {
        // Tapping the row at the current count adds one diagnosis per pass, because the rows
        // before it are already selected.
        while (step->selectedDiagnosisArray.size() < size_t(c.chosen)) {
            tapRow(step->diagnosisTableView(), int(step->selectedDiagnosisArray.size()));
        }
        ConsoleCapture console;
        tap(step->menuButton());
        ASSERT_TRUE(waitUntil([&] { return step->menuBackgroundView()->isVisible(); }));
        EXPECT_EQ(step->menuView()->width(), 200);
        // The menu is 200 wide and holds four entries of 36 each.
        EXPECT_EQ(step->menuView()->height(), 4 * 36);
        tap(buttonWithText(step->menuView(), c.entry));
        EXPECT_TRUE(console.waitFor(c.entry));
        // Every entry saves the selection, not only Save: the stored count follows the chosen
        // count.
        ASSERT_TRUE(waitUntil([&] { return stored().array()->size() == size_t(c.chosen); }))
            << c.entry.toStdString();
        // The stored array has exactly the saved-list form from the rules.
        EXPECT_EQ(stored(), savedDiagnosisList(step->selectedDiagnosisArray));
        EXPECT_TRUE(waitUntil([&] { return !step->menuBackgroundView()->isVisible(); }));
    }

    // A tap beside the menu closes it without saving.
    tap(step->menuButton());
    ASSERT_TRUE(waitUntil([&] { return step->menuBackgroundView()->isVisible(); }));
    // The point (100, 400) lies on the background beside the menu, not on an entry.
    tap(step->menuBackgroundView(), QPoint(100, 400));
    EXPECT_TRUE(waitUntil([&] { return !step->menuBackgroundView()->isVisible(); }));
}

TEST(DiagnosisStep, WithoutAnAppointmentNothingIsSavedAndItSaysSo) {
    ConsultationRig rig;
    // With no doctor id the favourites never load, which the prescription step below shows.
    rig.settings.doctorId.clear(); // no favourites ever arrive
    auto *examination = openStep<ExaminationViewController>(rig, "examinationScreen");
    tap(examination->nextButton());
    auto *step = rig.waitForTop<DiagnosisViewController>();
    ASSERT_TRUE(step);
    // Opened without an appointment, the step has no document to write to.
    EXPECT_FALSE(step->appointmentDocumentReference);
    ConsoleCapture console;
    tap(step->menuButton());
    ASSERT_TRUE(waitUntil([&] { return step->menuBackgroundView()->isVisible(); }));
    tap(buttonWithText(step->menuView(), QStringLiteral("Save")));
    EXPECT_TRUE(console.waitFor(QStringLiteral("Save")));
    // The log is checked for exactly one "No appointment" line after Save.
    EXPECT_TRUE(waitUntil(
        [&] { return console.all().filter(QStringLiteral("No appointment")).size() == 1; }));
    tap(step->nextButton());
    auto *prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    ASSERT_TRUE(prescription->doctorFavouritedDrugs);
    // The favourites are handed on as an empty list, not as an absent one.
    EXPECT_TRUE(prescription->doctorFavouritedDrugs->isEmpty());
}

TEST(DiagnosisStep, ACatalogChangeBringsTheFirstRegionBack) {
    ConsultationRig rig;
    auto *step = openStep<DiagnosisViewController>(rig, "diagnosis");
    ASSERT_TRUE(step);
    ASSERT_TRUE(waitUntil([&] { return step->regionTableView()->rows() == 5; }));
    // Documents come in identifier order: the ankle first.
    EXPECT_EQ(step->regionArray.front().regionName, QStringLiteral("Ankle and foot"));
    // The diagnosis count is read from the store alongside the regions.
    EXPECT_EQ(step->diagnosisCountOnServer, 16);
    tapRow(step->regionTableView(), 2);
    EXPECT_EQ(step->diagnosisForRegion->front().regionName, step->regionArray[2].regionName);

    // The new diagnosis is written straight to the store under region 2, as another device would
    // write it.
    addDiagnosesToRegion(*rig.store, *step->regionArray[2].regionId,
                         {QStringLiteral("Piriformis syndrome")});
    ASSERT_TRUE(waitUntil([&] {
        // The step's listener sees the change: the count rises to 17 and the new name is last in
        // the list.
        return step->diagnosisCountOnServer == 17 &&
               step->diagnosisArray.back().diagnosisName == QStringLiteral("Piriformis syndrome");
    }));
    // A catalog change resets the chosen region to row 0 and its diagnoses.
    ASSERT_TRUE(waitUntil([&] { return step->regionTableView()->isRowSelected(0); }));
    EXPECT_EQ(step->diagnosisForRegion->front().regionName, QStringLiteral("Ankle and foot"));
    tapRow(step->regionTableView(), 2);
    // Back in region 2, the new diagnosis is the last row.
    EXPECT_EQ(rowWithText(step->diagnosisTableView(), QStringLiteral("Piriformis syndrome")),
              step->diagnosisTableView()->rows() - 1);
}

TEST(AddDiagnosis, RowsGrowThePopupAndBlankRowsGetNoIdentifier) {
    ConsultationRig rig;
    // The count document is set to 41, so the ids of new diagnoses continue from it.
    rig.put({QStringLiteral("diagnosis"), QStringLiteral("diagnosis_count")}, {{"count", 41}});
    auto *step = openStep<DiagnosisViewController>(rig, "diagnosis");
    ASSERT_TRUE(waitUntil([&] { return step->diagnosisCountOnServer == 41; }));
    tap(step->addDiagnosisButton());
    AddDiagnosisViewController *popup = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        popup = qobject_cast<AddDiagnosisViewController *>(step->presentedViewController());
        return popup && popup->isAppeared();
    }));
    EXPECT_EQ(popup->diagnosisCountOnServer, 41);
    // One row gives 423, and the popup is half the step's width.
    EXPECT_EQ(popup->size(), QSize(step->width() / 2, 423));
    const std::pair<int, int> heights[] = {{2, 483}, {3, 543}, {4, 603}, {5, 663}, {6, 663}};
    // Each added row makes the popup 60 taller, up to five rows: the heights match
    // addDiagnosisPreferredHeight.
    for (const auto &[rows, height] : heights) {
        tap(popup->addRowButton());
        EXPECT_EQ(popup->numberOfRows, rows);
        EXPECT_EQ(popup->preferredContentSize().height(), height);
        EXPECT_EQ(popup->height(), height);
    }

    // Saving under an existing region before one is chosen is refused.
    tap(popup->saveButton());
    AlertController *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = qobject_cast<AlertController *>(popup->presentedViewController());
        return alert && alert->isAppeared();
    }));
    // The alert's first button dismisses it.
    tap(alert->buttons().value(0));
    ASSERT_TRUE(waitUntil([&] { return !popup->presentedViewController(); }));

    tap(popup->existingRegionField());
    tapRow(popup->regionInputTableView(),
           rowWithText(popup->regionInputTableView(), QStringLiteral("Shoulder")));
    EXPECT_EQ(popup->selectedRegionId, QStringLiteral("dxShoulder"));
    EXPECT_FALSE(popup->regionContainerView()->isVisible());
    // Rows 1 and 2 stay empty or blank, and row 3 keeps a trailing space. The table scrolls first
    // so that row 3's field exists.
    QTest::keyClicks(popup->inputField(0), QStringLiteral("Biceps tendinitis"));
    QTest::keyClicks(popup->inputField(2), QStringLiteral("   "));
    popup->diagnosisInputTableView()->scrollToRow(3);
    QTest::keyClicks(popup->inputField(3), QStringLiteral("Calcific tendinitis "));
    tap(popup->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !step->presentedViewController(); }));

    // Only the two names that are not blank are filed, so the count goes 41 → 43 and the ids are
    // 42 and 43.
    ASSERT_TRUE(waitUntil([&] { return step->diagnosisCountOnServer == 43; }));
    const DocumentSnapshot shoulder =
        rig.get(QStringLiteral("diagnosis"), QStringLiteral("dxShoulder"));
    const Value::Array &entries = *shoulder.field(QStringLiteral("diagnosis"))->array();
    // Shoulder had three entries and the two new ones are appended. The name with the trailing
    // space is stored as typed.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3],
              Value(Value::Map{{"diagnosis_id", 42}, {"diagnosis_name", "Biceps tendinitis"}}));
    EXPECT_EQ(entries[4],
              Value(Value::Map{{"diagnosis_id", 43}, {"diagnosis_name", "Calcific tendinitis "}}));
    // The count document itself is updated to the last id used.
    EXPECT_EQ(*rig.get(QStringLiteral("diagnosis"), QStringLiteral("diagnosis_count"))
                   .field(QStringLiteral("count")),
              Value(43));
}

TEST(AddDiagnosis, ANewRegionIsAddedUnderTheNameTyped) {
    ConsultationRig rig;
    auto *step = openStep<DiagnosisViewController>(rig, "diagnosis");
    ASSERT_TRUE(waitUntil([&] { return step->regionTableView()->rows() == 5; }));
    tap(step->addDiagnosisButton());
    AddDiagnosisViewController *popup = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        popup = qobject_cast<AddDiagnosisViewController *>(step->presentedViewController());
        return popup && popup->isAppeared();
    }));
    // Segment 1 swaps the existing-region picker for the new-region field.
    tap(popup->inputSegmentedControl()->segment(1));
    EXPECT_FALSE(popup->existingRegionStack()->isVisible());
    EXPECT_TRUE(popup->newRegionStack()->isVisible());

    // A blank region name is refused.
    QTest::keyClicks(popup->newRegionField(), QStringLiteral("  "));
    tap(popup->saveButton());
    // A region name of spaces only is refused with an alert.
    ASSERT_TRUE(waitUntil([&] { return popup->presentedViewController(); }));
    tap(qobject_cast<AlertController *>(popup->presentedViewController())->buttons().value(0));
    ASSERT_TRUE(waitUntil([&] { return !popup->presentedViewController(); }));

    // The field is cleared first, since keyClicks appends to the spaces already typed.
    popup->newRegionField()->clear();
    QTest::keyClicks(popup->newRegionField(), QStringLiteral("Hip"));
    QTest::keyClicks(popup->inputField(0), QStringLiteral("Trochanteric bursitis"));
    tap(popup->saveButton());
    ASSERT_TRUE(waitUntil([&] { return step->regionTableView()->rows() == 6; }));
    const auto hip = std::find_if(
        step->regionArray.begin(), step->regionArray.end(),
        [](const DiagnosisRegion &r) { return r.regionName == QStringLiteral("Hip"); });
    ASSERT_NE(hip, step->regionArray.end());
    // The new region's id is generated, with 20 characters.
    EXPECT_EQ(hip->regionId->size(), 20);
    EXPECT_EQ(diagnosesOfRegionNamed(step->diagnosisArray, QStringLiteral("Hip")),
              (std::vector<Diagnosis>{
                  {17, QStringLiteral("Trochanteric bursitis"), hip->regionId, hip->regionName}}));
}

TEST(PrescriptionStep, AnEmptyCatalogSaysNoResults) {
    ConsultationRig rig(false);
    auto *step = openStep<PrescriptionViewController>(rig, "prescription");
    ASSERT_TRUE(step);
    // The step gets time to finish loading before its empty state is checked.
    settle(100);
    auto *label = qobject_cast<QLabel *>(step->drugsTableView()->view()->backgroundView());
    ASSERT_TRUE(label);
    // The empty-state label is a 22-pixel background view reading "No Results found".
    EXPECT_EQ(label->text(), QStringLiteral("No Results found"));
    EXPECT_EQ(label->font().pixelSize(), 22);
    EXPECT_TRUE(label->isVisible());
}

TEST(PrescriptionStep, SearchTemplatesAndQuantitiesOnTheSharedDrug) {
    ConsultationRig rig(false);
    rig.put({QStringLiteral("prescription"), QStringLiteral("p")},
            {{"drug_array", Value::Array{drugEntry(3, "Naproxen 250 mg"),
                                         drugEntry(7, "MELOXICAM 7.5 MG", "3 weeks"),
                                         drugEntry(9, "Omeprazole 20 mg"),
                                         Value::Map{{"drug_name", "Zinc tablets"}}}},
             {"template_array", Value::Array{Value::Map{{"template_id", 1},
                                                        {"template_name", "Arthritis"},
                                                        {"drugs", Value::Array{3, 7}}}}}});
    auto *step = openStep<PrescriptionViewController>(rig, "prescription");
    ASSERT_TRUE(step);
    StepTable *drugs = step->drugsTableView();
    // The catalog and the doctor's favourites come in separately.
    ASSERT_TRUE(
        waitUntil([&] { return drugs->rows() == 4 && step->templatesTableView()->rows() == 1; }));
    // With rows present, the table has no background label.
    EXPECT_FALSE(drugs->view()->backgroundView());
    // The template's subtitle names its drugs in template order, as templateDrugNames joins them.
    EXPECT_EQ(step->templatesTableView()
                  ->cell(0)
                  ->findChild<QLabel *>(QStringLiteral("detailTextLabel"))
                  ->text(),
              QStringLiteral("Naproxen 250 mg, MELOXICAM 7.5 MG"));

    // Search: the bar slides in over the header; lower case finds upper case.
    EXPECT_EQ(step->searchBarLeading(), step->diagnosisView()->width());
    tap(step->searchButton());
    EXPECT_TRUE(waitUntil([&] { return step->searchBarLeading() == 0; }));
    QTest::keyClicks(step->medicineSearchBar()->textField(), QStringLiteral("xicam"));
    // "xicam" finds only "MELOXICAM 7.5 MG" (id 7).
    ASSERT_EQ(drugs->rows(), 1);
    EXPECT_EQ(step->datasourceArray.front()->drugId(), 7);
    // The typing is appended, so the query "xicamzz" matches nothing and the background label
    // returns.
    QTest::keyClicks(step->medicineSearchBar()->textField(), QStringLiteral("zz"));
    EXPECT_EQ(drugs->rows(), 0);
    EXPECT_TRUE(drugs->view()->backgroundView());
    tap(step->medicineSearchBar()->cancelButton());
    // Cancel brings back all four drugs and slides the bar away.
    EXPECT_EQ(drugs->rows(), 4);
    EXPECT_TRUE(
        waitUntil([&] { return step->searchBarLeading() == step->diagnosisView()->width(); }));

    // Drug 7 chosen, then the template of 3 and 7 adds only 3; unchoosing it removes both.
    tapRow(drugs, 1);
    tapRow(drugs, 1); // already chosen: the tap takes it off
    EXPECT_TRUE(step->selectedDrugsArray.empty());
    tapRow(drugs, 1);
    // The pause lets the selection settle before the template is tapped.
    settle(20);
    // Drug 7 is already chosen, so the template adds only 3, after it.
    tapRow(step->templatesTableView(), 0);
    ASSERT_EQ(step->selectedDrugsArray.size(), 2u);
    EXPECT_EQ(step->selectedDrugsArray[0]->drugId(), 7);
    EXPECT_EQ(step->selectedDrugsArray[1]->drugId(), 3);
    // Drug 3 in row 0 shows as selected because the template chose it.
    EXPECT_EQ(imageOf(drugs, 0), QStringLiteral("cellSelected"));
    settle(20);
    // A second tap on the template takes off both of its drugs.
    tapRow(step->templatesTableView(), 0);
    EXPECT_TRUE(step->selectedDrugsArray.empty());
    EXPECT_EQ(imageOf(drugs, 0), QStringLiteral("cellDeselected"));

    // A quantity and food timing set on drug 7 stay on it after removal and re-selection,
    // and are the template's too.
    tapRow(drugs, 1);
    auto *row = static_cast<SelectedDrugCell1 *>(step->selectedDrugsTableView()->cell(0));
    // The course shown is the one from the drug document.
    EXPECT_EQ(row->courseTypeButton->text(), QStringLiteral("3 weeks"));
    // The quantity button's tag is the drug id.
    EXPECT_EQ(viewTag(row->eveningButton), 7);
    tap(row->eveningButton);
    tap(buttonWithText(step->menuController(), QStringLiteral("1/2")));
    tap(row->foodTypeButton);
    tap(buttonWithText(step->pickerContentView, QStringLiteral("-")));
    EXPECT_EQ(step->selectedDrugsArray[0]->eveningCount, QStringLiteral("1/2"));
    EXPECT_EQ(step->selectedDrugsArray[0]->takingType, QStringLiteral("-"));
    // The drug object is shared, so values set on it survive deleting and reselecting the row.
    tap(row->deleteButton);
    ASSERT_TRUE(waitUntil([&] { return step->selectedDrugsTableView()->rows() == 0; }));
    tapRow(drugs, 1);
    row = static_cast<SelectedDrugCell1 *>(step->selectedDrugsTableView()->cell(0));
    EXPECT_EQ(row->eveningButton->text(), QStringLiteral("1/2"));
    EXPECT_EQ(row->foodTypeButton->text(), QStringLiteral("-"));
    // The template's second drug is the same object, so it carries the "1/2" too.
    EXPECT_EQ(step->templateArray[0]->drugs()[1]->eveningCount, QStringLiteral("1/2"));

    // A drug without id: its quantity button shows the choice, nothing is stored anywhere.
    tapRow(drugs, 3);
    row = static_cast<SelectedDrugCell1 *>(step->selectedDrugsTableView()->cell(1));
    tap(row->morningButton);
    tap(buttonWithText(step->menuController(), QStringLiteral("2")));
    EXPECT_EQ(row->morningButton->text(), QStringLiteral("2"));
    // The button shows "2", but the drug's morning count stays absent.
    EXPECT_FALSE(step->selectedDrugsArray[1]->morningCount);
}

TEST(PrescriptionStep, TheStarsFollowTheDoctorsDocumentEvenWhenTheStepBeforeHadNotHeardOfThem) {
    // As a resumed consultation opens it: the diagnosis step moved on before the doctor's
    // favourites reached it, so none are handed over.
    ConsultationRig rig;
    auto *step = openStep<PrescriptionViewController>(rig, "prescription");
    ASSERT_TRUE(step);
    // Stars come from the doctor's own document, 2 and 6, even though nothing was handed over.
    ASSERT_TRUE(waitUntil([&] {
        return starredDrugs(step) == QSet<qint64>{2, 6};
    })) << starredDrugs(step).size()
        << " stars";
    // The favourites lead the list, as whenever the step opens.
    ASSERT_EQ(step->datasourceArray.size(), 10u);
    EXPECT_EQ(step->datasourceArray[0]->drugId(), 2);
    EXPECT_EQ(step->datasourceArray[1]->drugId(), 6);

    // The doctor stars a drug on another tablet: the star shows here, and the list keeps
    // its order under the doctor's finger.
    const std::vector<qint64> order = [&] {
        std::vector<qint64> ids;
        for (const DrugRef &drug : step->datasourceArray) {
            ids.push_back(drug->drugId().value_or(0));
        }
        return ids;
    }();
    // arrayUnion adds 9 to the doctor's favourites in the store, and the step's listener picks the
    // change up.
    rig.store->update(rig.store->document(QStringLiteral("doctors"), DoctorId),
                      {{QStringLiteral("favourite_drugs"), arrayUnion({Value(qint64(9))})}});
    EXPECT_TRUE(waitUntil([&] { return starredDrugs(step) == QSet<qint64>{2, 6, 9}; }));
    // The list keeps its order: the newly starred drug 9 is not moved to the front.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(step->datasourceArray[i]->drugId(), order[i]);
    }
}
