// A consultation kept on the tablet as the doctor works: written at each change (within a
// second), offered back when the same appointment's consultation starts again, rebuilt step
// by step with everything chosen and drawn, started afresh on request, forgotten once filed.
#include "ConsultationRig.h"

#include "consultation/ConsultationDraft.h"
#include "consultation/SelectedDrugCell1.h"
#include "consultation/SymptomCells.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/ink/ToolPicker.h"

#include <QFile>

using namespace vendara;
using namespace vendara::test;

namespace {

// What the doctor chose and drew, as the steps hold it.
struct Chosen {
    std::vector<Symptom> symptoms;
    Drawing symptomNotes, examinationNotes, diagnosisNotes, prescriptionNotes;
    std::vector<Diagnosis> diagnoses;
    std::vector<DraftDrug> drugs;
    QSet<qint64> starred; // the drugs shown as the doctor's favourites
};

class ConsultationResume : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_drafts.isValid());
        rig.settings.draftsFolder = m_drafts.path();
        appointment = rig.appointment(5);
        id = *appointment.appointmentId;
    }

    QString path() const { return consultationDraftPath(m_drafts.path(), id); }
    std::optional<ConsultationDraft> onDisk() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? decodeConsultationDraft(file.readAll())
                                              : std::nullopt;
    }

    // Symptoms to prescription, a choice and a stroke on every step; stays on the
    // prescription.
    Chosen consult() {
        Chosen chosen;
        auto *symptoms = rig.start(appointment);
        EXPECT_TRUE(symptoms);
        if (!symptoms) {
            return chosen;
        }
        EXPECT_FALSE(symptoms->presentedViewController()) << "nothing kept yet: no question";
        EXPECT_TRUE(waitUntil([&] { return symptoms->symptomsTableView()->rows() > 1; }));
        tapRow(symptoms->symptomsTableView(), 1);
        auto *cell =
            static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(0));
        tap(cell->durationStepper->incrementButton());
        tap(cell->durationStepper->incrementButton());
        symptoms->durationPeriodPicked({0, 0}, QStringLiteral("Week"));
        scribble(symptoms->symptomsScribbleSpace(), {{40, 30}, {120, 60}, {220, 95}});
        chosen.symptoms = symptoms->selectedSymptoms;
        chosen.symptomNotes = symptoms->symptomsScribbleSpace()->drawing();
        tap(symptoms->nextButton());

        auto *examination = rig.waitForTop<ExaminationViewController>();
        EXPECT_TRUE(examination);
        scribble(examination->examinationScribbleSpace(), {{60, 80}, {300, 82}, {340, 150}});
        chosen.examinationNotes = examination->examinationScribbleSpace()->drawing();
        tap(examination->nextButton());

        auto *diagnosis = rig.waitForTop<DiagnosisViewController>();
        EXPECT_TRUE(diagnosis);
        EXPECT_TRUE(waitUntil([&] { return diagnosis->diagnosisTableView()->rows() > 0; }));
        tapRow(diagnosis->diagnosisTableView(), 0);
        scribble(diagnosis->diagnosisScribbleSpace(), {{30, 30}, {90, 40}});
        chosen.diagnoses = diagnosis->selectedDiagnosisArray;
        chosen.diagnosisNotes = diagnosis->diagnosisScribbleSpace()->drawing();
        tap(diagnosis->nextButton());

        auto *prescription = rig.waitForTop<PrescriptionViewController>();
        EXPECT_TRUE(prescription);
        EXPECT_TRUE(waitUntil([&] { return prescription->drugsTableView()->rows() > 1; }));
        tapRow(prescription->drugsTableView(), 1);
        auto *row =
            static_cast<SelectedDrugCell1 *>(prescription->selectedDrugsTableView()->cell(0));
        tap(row->eveningButton);
        tap(buttonWithText(prescription->menuController(), QStringLiteral("1/2")));
        tap(row->foodTypeButton);
        tap(buttonWithText(prescription->pickerContentView, QStringLiteral("After")));
        scribble(prescription->prescriptionScribbleSpace(), {{50, 50}, {150, 55}, {250, 70}});
        EXPECT_TRUE(waitUntil([&] { return starredDrugs(prescription) == QSet<qint64>{2, 6}; }));
        chosen.starred = starredDrugs(prescription);
        for (const DrugRef &drug : prescription->selectedDrugsArray) {
            chosen.drugs.push_back(draftDrug(*drug));
        }
        chosen.prescriptionNotes = prescription->prescriptionScribbleSpace()->drawing();
        return chosen;
    }

    // Back to the patient, the steps gone, as when the tablet was put away.
    void leave() {
        rig.navigation->popToViewController(rig.details, false);
        waitUntil([&] { return rig.navigation->topViewController() == rig.details; });
        settle(50);
    }

    AlertController *question(SymptomsViewController *symptoms) {
        AlertController *alert = nullptr;
        waitUntil([&] {
            alert = qobject_cast<AlertController *>(symptoms->presentedViewController());
            return alert && alert->isAppeared();
        });
        return alert;
    }

    ConsultationRig rig;
    CloudAppointmentData appointment;
    QString id;

private:
    QTemporaryDir m_drafts;
};

} // namespace

TEST_F(ConsultationResume, EverythingChosenAndDrawnComesBackOnTheStepReached) {
    const Chosen chosen = consult();
    ASSERT_EQ(chosen.symptoms.size(), 1u);
    EXPECT_EQ(chosen.symptoms[0].duration, 3);
    ASSERT_EQ(chosen.drugs.size(), 1u);
    ASSERT_EQ(chosen.drugs[0].eveningCount, QStringLiteral("1/2"));

    // On the tablet within a second of the last change, without anything else happening.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto kept = onDisk();
            return kept && kept->prescriptionNotes == chosen.prescriptionNotes;
        },
        3000));
    const ConsultationDraft kept = *onDisk();
    EXPECT_EQ(kept.reached, ConsultationStage::Prescription);
    EXPECT_EQ(kept.symptoms, chosen.symptoms);
    EXPECT_EQ(kept.drugs, chosen.drugs);

    leave();
    auto *symptoms = rig.start(appointment);
    ASSERT_TRUE(symptoms);
    AlertController *alert = question(symptoms);
    ASSERT_TRUE(alert);
    // The pen palette is not left over the question.
    ToolPicker *palette = ToolPicker::sharedToolPickerForWindow(symptoms);
    ASSERT_TRUE(palette);
    EXPECT_FALSE(palette->isShown());
    EXPECT_FALSE(palette->isVisible());
    ASSERT_EQ(alert->buttons().size(), 2);
    EXPECT_EQ(alert->buttons()[0]->text(), resumeConsultationTitle(kept.startedAt));
    EXPECT_TRUE(alert->buttons()[0]->text().startsWith(
        QStringLiteral("Resume the consultation started at ")));
    EXPECT_EQ(alert->buttons()[1]->text(), QStringLiteral("Start again"));
    tap(alert->buttons()[0]);

    auto *prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    const QList<ViewController *> stack = rig.navigation->viewControllers();
    ASSERT_EQ(stack.size(), 5) << "details and the four steps";
    auto *examination = qobject_cast<ExaminationViewController *>(stack[2]);
    auto *diagnosis = qobject_cast<DiagnosisViewController *>(stack[3]);
    ASSERT_TRUE(examination && diagnosis && stack[1] == symptoms);
    EXPECT_EQ(symptoms->selectedSymptoms, chosen.symptoms);
    EXPECT_EQ(symptoms->symptomsScribbleSpace()->drawing(), chosen.symptomNotes);
    EXPECT_EQ(examination->examinationScribbleSpace()->drawing(), chosen.examinationNotes);
    EXPECT_EQ(diagnosis->selectedDiagnosisArray, chosen.diagnoses);
    EXPECT_EQ(diagnosis->diagnosisScribbleSpace()->drawing(), chosen.diagnosisNotes);
    EXPECT_EQ(prescription->prescriptionScribbleSpace()->drawing(), chosen.prescriptionNotes);
    // The palette is back, for the step reached.
    EXPECT_TRUE(waitUntil([&] {
        return palette->isShown() && palette->isVisible() &&
               palette->firstResponder() == prescription->prescriptionScribbleSpace();
    }));
    // The drug is the catalog's own again once the catalog is in, with what was set on it.
    ASSERT_TRUE(waitUntil([&] {
        return prescription->selectedDrugsArray.size() == 1 &&
               std::count(prescription->allDrugsArray.begin(), prescription->allDrugsArray.end(),
                          prescription->selectedDrugsArray[0]) == 1;
    }));
    EXPECT_EQ(draftDrug(*prescription->selectedDrugsArray[0]), chosen.drugs[0]);
    ASSERT_TRUE(waitUntil([&] { return prescription->selectedDrugsTableView()->rows() == 1; }));
    auto *row = static_cast<SelectedDrugCell1 *>(prescription->selectedDrugsTableView()->cell(0));
    EXPECT_EQ(row->eveningButton->text(), QStringLiteral("1/2"));
    EXPECT_EQ(row->foodTypeButton->text(), QStringLiteral("After"));
    // The stars are the doctor's as they were left.
    EXPECT_TRUE(waitUntil([&] { return starredDrugs(prescription) == chosen.starred; }))
        << starredDrugs(prescription).size() << " stars";
    // The symptom row shows its duration.
    auto *symptomRow =
        static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(0));
    EXPECT_EQ(symptomRow->durationLabel->text(), QStringLiteral("3"));
    EXPECT_EQ(symptomRow->durationPeriodButton->text(), QStringLiteral("Weeks"));

    // The resumed consultation goes on to the case sheet with all of it; filed, it is gone.
    tap(prescription->nextButton());
    ASSERT_TRUE(waitUntil([&] { return rig.caseSheet != nullptr; }));
    ASSERT_TRUE(rig.caseSheet->symptoms() && rig.caseSheet->diagnosis());
    EXPECT_EQ(rig.caseSheet->symptoms()->symptoms, chosen.symptoms);
    EXPECT_EQ(rig.caseSheet->diagnosis()->diagnosis, chosen.diagnoses);
    EXPECT_EQ(rig.caseSheet->examination()->examinationNote, chosen.examinationNotes);
    ASSERT_TRUE(waitUntil(
        [&] { return onDisk() && onDisk()->reached == ConsultationStage::CaseSheet; }, 3000));
    ASSERT_TRUE(rig.caseSheetDone);
    rig.caseSheetDone();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(path()); }, 3000));
    leave();
    symptoms = rig.start(appointment);
    ASSERT_TRUE(symptoms);
    settle(300);
    EXPECT_FALSE(symptoms->presentedViewController()) << "a filed consultation is not offered";
}

TEST_F(ConsultationResume, StartAgainForgetsTheKeptConsultation) {
    consult();
    ASSERT_TRUE(waitUntil([&] { return onDisk().has_value(); }, 3000));
    leave();
    auto *symptoms = rig.start(appointment);
    ASSERT_TRUE(symptoms);
    AlertController *alert = question(symptoms);
    ASSERT_TRUE(alert);
    ToolPicker *palette = ToolPicker::sharedToolPickerForWindow(symptoms);
    EXPECT_FALSE(palette->isShown());
    tap(alert->buttons()[1]);
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(path()); }, 3000));
    settle(100);
    EXPECT_EQ(rig.navigation->topViewController(), symptoms);
    // The palette and the focus are the symptoms' notes' again, and the pen writes there.
    ScribbleCanvas *notes = symptoms->symptomsScribbleSpace();
    EXPECT_TRUE(waitUntil([&] {
        return palette->isShown() && palette->firstResponder() == notes &&
               notes->window()->focusWidget() == notes;
    }));
    EXPECT_TRUE(symptoms->selectedSymptoms.empty());
    EXPECT_TRUE(symptoms->symptomsScribbleSpace()->drawing().isEmpty());
    // And the new one is kept from its first change, started now.
    ASSERT_TRUE(waitUntil([&] { return symptoms->symptomsTableView()->rows() > 0; }));
    tapRow(symptoms->symptomsTableView(), 0);
    ASSERT_TRUE(waitUntil([&] { return onDisk().has_value(); }, 3000));
    EXPECT_EQ(onDisk()->symptoms, symptoms->selectedSymptoms);
    EXPECT_LT(onDisk()->startedAt.secsTo(QDateTime::currentDateTimeUtc()), 60);
}

TEST_F(ConsultationResume, GoingBackForgetsTheLaterStepOnTheTabletToo) {
    consult();
    auto *prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    tap(prescription->backButton());
    ASSERT_TRUE(rig.waitForTop<DiagnosisViewController>());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto kept = onDisk();
            return kept && kept->reached == ConsultationStage::Diagnosis;
        },
        3000));
    const ConsultationDraft kept = *onDisk();
    EXPECT_TRUE(kept.drugs.empty());
    EXPECT_TRUE(kept.prescriptionNotes.isEmpty());
    EXPECT_EQ(kept.diagnoses.size(), 1u);
    EXPECT_FALSE(kept.examinationNotes.isEmpty());
}

TEST_F(ConsultationResume, TheLastSecondBeforeLeavingIsResumedAndAConsultationStartedAgainStays) {
    // The steps of a consultation left go when the event loop deletes them, and their last
    // second of changes is still due on the tablet then: the next consultation of the
    // appointment reads it, and "Start again" is not undone by it.
    const Chosen chosen = consult();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto kept = onDisk();
            return kept && kept->prescriptionNotes == chosen.prescriptionNotes;
        },
        3000));
    // Two strokes in a row: the second is due a second after the first is written.
    auto *prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    settle(1100);
    scribble(prescription->prescriptionScribbleSpace(), {{60, 120}, {200, 125}});
    scribble(prescription->prescriptionScribbleSpace(), {{60, 160}, {220, 170}});
    const Drawing drawn = prescription->prescriptionScribbleSpace()->drawing();
    leave();
    SymptomsViewController *symptoms = rig.start(appointment);
    ASSERT_TRUE(symptoms);
    AlertController *alert = question(symptoms);
    ASSERT_TRUE(alert);
    tap(alert->buttons()[0]);
    prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    EXPECT_EQ(prescription->prescriptionScribbleSpace()->drawing(), drawn)
        << "the last stroke before leaving was not resumed";

    // On the resumed prescription the doctor stars a drug, takes a star off another and
    // writes two more strokes, then leaves and starts again.
    ASSERT_TRUE(waitUntil([&] { return starredDrugs(prescription) == chosen.starred; }));
    ImageButton *star = starOf(prescription, 9);
    ASSERT_TRUE(star);
    tap(star);
    star = starOf(prescription, 2);
    ASSERT_TRUE(star);
    tap(star);
    ASSERT_TRUE(waitUntil([&] { return starredDrugs(prescription) == QSet<qint64>{6, 9}; }));
    settle(1100);
    scribble(prescription->prescriptionScribbleSpace(), {{60, 200}, {240, 205}});
    scribble(prescription->prescriptionScribbleSpace(), {{60, 240}, {260, 250}});
    leave();
    symptoms = rig.start(appointment);
    ASSERT_TRUE(symptoms);
    alert = question(symptoms);
    ASSERT_TRUE(alert);
    tap(alert->buttons()[1]);
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(path()); }, 3000));
    // Longer than the draft's coalescing second: nothing of the earlier consultation lands.
    settle(1500);
    EXPECT_FALSE(QFile::exists(path())) << "the consultation started again came back";
    // The new consultation is kept as it goes.
    ASSERT_TRUE(waitUntil([&] { return symptoms->symptomsTableView()->rows() > 0; }));
    tapRow(symptoms->symptomsTableView(), 0);
    ASSERT_TRUE(waitUntil([&] { return onDisk().has_value(); }, 3000));
    EXPECT_EQ(onDisk()->reached, ConsultationStage::Symptoms);
    EXPECT_EQ(onDisk()->symptoms, symptoms->selectedSymptoms);
    EXPECT_TRUE(onDisk()->drugs.empty());
}
