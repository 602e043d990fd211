// The therapy plan kept on the appointment it was made for, in a real SQLite store, and
// started from again when the screens open for that appointment.
#include "TherapyTestSupport.h"

#include "model/CloudAppointmentData.h"
#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "store/StoreFactory.h"
#include "therapy/ExerciseCell.h"
#include "therapy/ExerciseSelectionViewController.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/LabRequestViewController.h"
#include "therapy/TherapyCells.h"

#include <QPushButton>

using namespace vendara;
using namespace vendara::test;

namespace {

// Each test gets a new SQLite file in its own temporary folder. SetUp seeds one appointment
// document with a first name and a status, so later checks can tell whether fields outside the
// therapy plan survive.
class TherapyStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        QString error;
        store = openDocumentStore(QStringLiteral("sqlite:") +
                                      m_temp.filePath(QStringLiteral("clinic.sqlite")),
                                  Configuration(m_temp.filePath(QStringLiteral("vendara.conf"))),
                                  &error, StoreOpenMode::Initialize);
        ASSERT_TRUE(store) << error.toStdString();
        // The generated id is the document key. The screens are handed this appointment, so it
        // decides which document they write to.
        appointment.appointmentId = DocumentStore::generateId();
        appointment.patientFirstName = QStringLiteral("Anita");
        appointment.patientLastName = QStringLiteral("Rao");
        bool done = false;
        // The write completes through a callback, so SetUp waits on `done` before any test starts.
        store->set(store->document(QStringLiteral("appointments"), *appointment.appointmentId),
                   {{QStringLiteral("patient_first_name"), QStringLiteral("Anita")},
                    {QStringLiteral("appointment_status"), Value(qint64(3))}},
                   DocumentStore::SetMode::Replace, [&](const StoreError *e) {
                       EXPECT_FALSE(e);
                       done = true;
                   });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // Returns an empty map when the document is missing, the read fails (the error is ignored) or
    // the wait times out.
    Value::Map fields() {
        Value::Map found;
        bool done = false;
        store->getDocument(
            store->document(QStringLiteral("appointments"), *appointment.appointmentId),
            [&](const DocumentSnapshot *snapshot, const StoreError *) {
                if (snapshot && snapshot->exists()) {
                    found = snapshot->fields();
                }
                done = true;
            });
        waitUntil([&] { return done; });
        return found;
    }

    // The lab requests for the appointment, as the day view's action opens them.
    LabRequestViewController *openLabRequests(TherapyScene &scene) {
        // The appointment is set before the screen is pushed, the way the day view does it.
        // Without it nothing would be written (see the second test).
        auto *screen = qobject_cast<LabRequestViewController *>(
            scene.board.instantiateViewController(QStringLiteral("labRequest")));
        screen->setAppointment(appointment);
        return scene.push(screen);
    }

    QTemporaryDir m_temp;
    std::unique_ptr<DocumentStore> store;
    CloudAppointmentData appointment;
};

// Names come in table row order, not in the order they were ticked. Rows whose cell is not an
// ExerciseCell are skipped.
QStringList tickedNames(ExerciseSelectionViewController *chooser) {
    QStringList names;
    TableView *table = chooser->exerciseTableView();
    for (int row = 0; row < table->numberOfRows(0); ++row) {
        auto *cell = dynamic_cast<ExerciseCell *>(table->cellForRow({0, row}));
        if (cell && cell->isTickHighlighted()) {
            names << cell->nameLabel()->text();
        }
    }
    return names;
}

} // namespace

TEST_F(TherapyStore, ChosenTestsAndPlanAreKeptOnTheAppointmentAndShownAgain) {
    {
        // The scene lives in this block so its screens are gone before the stored document is
        // read.
        TherapyScene scene(store.get());
        auto *labs = openLabRequests(scene);
        ASSERT_TRUE(labs);
        // Rows 0 and 2 become request ids 701 and 703 in the expected stored list.
        tapRow(labs->labRequestTableView(), 0);
        tapRow(labs->labRequestTableView(), 2);
        tap(labs->nextButton());
        auto *plan = scene.waitForTop<ExerciseViewController>();
        ASSERT_TRUE(plan);
        ASSERT_TRUE(plan->appointment());
        EXPECT_EQ(plan->appointment()->appointmentId, *appointment.appointmentId);

        tap(plan->addButton());
        auto *chooser = scene.waitForTop<ExerciseSelectionViewController>();
        ASSERT_TRUE(chooser);
        // Rows 4, 0 and 7 are stored in tap order as exercise ids 5, 1 and 8, so the plan keeps
        // tap order rather than catalogue order.
        for (int row : {4, 0, 7}) {
            tapRow(chooser->exerciseTableView(), row);
        }
        tap(chooser->backButton());
        ASSERT_TRUE(scene.waitForTop<ExerciseViewController>());
        tap(plan->doneButton());
        ASSERT_TRUE(
            waitUntil([&] { return scene.navigation()->topViewController() == scene.home; }, 4000));
    }

    const Value::Map stored = fields();
    // Saving the plan must keep fields it does not own, such as the first name seeded in SetUp.
    EXPECT_EQ(stored.at(QStringLiteral("patient_first_name")), Value(QStringLiteral("Anita")))
        << "other fields kept";
    ASSERT_TRUE(stored.count(QStringLiteral("lab_requests")));
    // Only id, name and region name are stored for each request; the region id is not.
    const Value expectedLabs(Value::Array{
        Value(Value::Map{
            {QStringLiteral("request_id"), QStringLiteral("701")},
            {QStringLiteral("request_name"), QStringLiteral("X-Ray Ankle AP and Lateral")},
            {QStringLiteral("region_name"), QStringLiteral("Ankle and Foot")}}),
        Value(Value::Map{
            {QStringLiteral("request_id"), QStringLiteral("703")},
            {QStringLiteral("request_name"), QStringLiteral("Ultrasound Achilles Tendon")},
            {QStringLiteral("region_name"), QStringLiteral("Ankle and Foot")}})});
    EXPECT_EQ(stored.at(QStringLiteral("lab_requests")), expectedLabs)
        << stored.at(QStringLiteral("lab_requests")).debugText().toStdString();
    const Value expectedPlan(Value::Array{
        Value(Value::Map{{QStringLiteral("exercise_id"), Value(qint64(5))},
                         {QStringLiteral("exercise_name"), QStringLiteral("Quadriceps Set")}}),
        Value(Value::Map{{QStringLiteral("exercise_id"), Value(qint64(1))},
                         {QStringLiteral("exercise_name"), QStringLiteral("Arm Stretch")}}),
        Value(Value::Map{{QStringLiteral("exercise_id"), Value(qint64(8))},
                         {QStringLiteral("exercise_name"), QStringLiteral("Chin Tuck")}})});
    EXPECT_EQ(stored.at(QStringLiteral("exercise_plan")), expectedPlan)
        << stored.at(QStringLiteral("exercise_plan")).debugText().toStdString();

    // Opened again for the appointment: both start from what was kept.
    TherapyScene scene(store.get());
    auto *labs = openLabRequests(scene);
    ASSERT_TRUE(labs);
    // The kept requests arrive after the screen appears, so the test waits for both of them.
    ASSERT_TRUE(waitUntil([&] { return labs->selectedLabRequestArray.size() == 2; }));
    ASSERT_EQ(labs->selectedLabRequestTableView()->numberOfRows(0), 2);
    auto *tick = dynamic_cast<BasicCell *>(labs->labRequestTableView()->cellForRow({0, 2}));
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->imageName(), QStringLiteral("cellSelected"));
    // Unticking a kept test works on the catalogue's own record.
    tapRow(labs->labRequestTableView(), 2);
    EXPECT_EQ(labs->selectedLabRequestArray.size(), 1u);

    tap(labs->nextButton());
    auto *plan = scene.waitForTop<ExerciseViewController>();
    ASSERT_TRUE(plan);
    ASSERT_TRUE(waitUntil([&] { return plan->exerciseTableView()->numberOfRows(0) == 3; }));
    // The first kept exercise, Quadriceps Set, is the one selected on arrival.
    EXPECT_EQ(plan->selectedExercise->exerciseName, QStringLiteral("Quadriceps Set"));
    tap(plan->addButton());
    auto *chooser = scene.waitForTop<ExerciseSelectionViewController>();
    ASSERT_TRUE(chooser);
    // The order is row order (0, 4, 7) from `tickedNames`, not the stored order 5, 1, 8.
    EXPECT_EQ(tickedNames(chooser), (QStringList{"Arm Stretch", "Quadriceps Set", "Chin Tuck"}));
}

TEST_F(TherapyStore, WithoutAnAppointmentNothingIsWritten) {
    const Value::Map before = fields();
    {
        // The home scene is named "weekView" so that the "Lab Request" segue comes from the week
        // grid, which sets no appointment.
        TherapyScene scene(store.get(), QStringLiteral("weekView"));
        // As the week grid opens it: no appointment handed over.
        auto *labs = scene.open<LabRequestViewController>(QStringLiteral("Lab Request"));
        ASSERT_TRUE(labs);
        tapRow(labs->labRequestTableView(), 0);
        tap(labs->nextButton());
        auto *plan = scene.waitForTop<ExerciseViewController>();
        ASSERT_TRUE(plan);
        EXPECT_FALSE(plan->appointment());
        tap(plan->doneButton());
        ASSERT_TRUE(
            waitUntil([&] { return scene.navigation()->topViewController() == scene.home; }, 4000));
    }
    // This gives any stray asynchronous write time to land before the document is compared with
    // its earlier state.
    settle(200);
    EXPECT_EQ(fields(), before);
}
