// Catalog identifiers past 2^31 through a whole consultation: the buttons of the rows carry
// them, and what the doctor does with those buttons (take an entry off, set a quantity, mark
// a favourite) must reach the right entry and the case sheet.
#include "ConsultationRig.h"
#include "consultation/SelectedDrugCell1.h"
#include "consultation/StepControls.h"
#include "consultation/SymptomCells.h"
#include "support/ValuePrinter.h"

using namespace vendara;
using namespace vendara::test;

namespace {

// Cut to 32 bits, the first wraps to a negative number and the second to 9, an identifier
// the catalog also has.
constexpr qint64 Large = (qint64(1) << 31) + 5;
// 2^32 + 9 = 4294967305, whose low 32 bits are 9, the id given to the third entry of every catalog
// below.
constexpr qint64 Larger = (qint64(1) << 32) + 9;

// A failed ASSERT only leaves this helper, so the test continues and later assertions show the
// consequence.
void tapRowNamed(StepTable *table, const QString &text) {
    const int row = rowWithText(table, text);
    ASSERT_GE(row, 0) << text.toStdString();
    tapRow(table, row);
}

} // namespace

TEST(Consultation, IdentifiersPast2To31SurviveFromTheCatalogsToTheCaseSheet) {
    // Built without demo catalogs, so the three collections hold only these entries. Each list
    // mixes both large ids with 9, so any cut to 32 bits would make two entries collide.
    ConsultationRig rig(false);
    rig.put({QStringLiteral("symptoms"), QStringLiteral("neck")},
            {{"region_id", 1},
             {"region_name", "Neck"},
             {"symptoms", Value::Array{Value::Map{{"id", Large}, {"name", "Neck pain"}},
                                       Value::Map{{"id", Larger}, {"name", "Stiff neck"}},
                                       Value::Map{{"id", 9}, {"name", "Headache"}}}}});
    rig.put({QStringLiteral("diagnosis"), QStringLiteral("dxNeck")},
            {{"region_name", "Neck"},
             {"diagnosis",
              Value::Array{Value::Map{{"diagnosis_id", Large}, {"diagnosis_name", "Whiplash"}},
                           Value::Map{{"diagnosis_id", Larger}, {"diagnosis_name", "Spondylosis"}},
                           Value::Map{{"diagnosis_id", 9}, {"diagnosis_name", "Torticollis"}}}}});
    // Every drug starts at 1 in the morning and at night, taken After food, so the checks can tell
    // changed values from defaults.
    auto drug = [](qint64 id, const char *name) {
        return Value::Map{{"drug_id", id},     {"drug_name", name}, {"morning", "1"},
                          {"after_noon", "0"}, {"evening", "0"},    {"night", "1"},
                          {"food", "After"},   {"course", "5 days"}};
    };
    rig.put({QStringLiteral("prescription"), QStringLiteral("p")},
            {{"drug_array",
              Value::Array{drug(Large, "Etoricoxib 90 mg"), drug(Larger, "Tizanidine 2 mg"),
                           drug(9, "Calcium carbonate 500 mg")}},
             {"template_array", Value::Array{}}});

    // Symptoms: all three chosen, the larger one taken off with its own delete button.
    SymptomsViewController *symptoms = rig.start(std::nullopt);
    ASSERT_TRUE(symptoms);
    // The rows load from the store asynchronously; tapping before they arrive would miss.
    ASSERT_TRUE(waitUntil([&] { return symptoms->symptomsTableView()->rows() == 3; }));
    for (const char *name : {"Neck pain", "Stiff neck", "Headache"}) {
        tapRowNamed(symptoms->symptomsTableView(), QString::fromUtf8(name));
    }
    ASSERT_EQ(symptoms->selectedSymptomsTableView()->rows(), 3);
    // Row 1 is Stiff neck, chosen second, so this delete button carries Larger; the final ids
    // expect exactly that entry gone.
    tap(static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(1))
            ->deleteButton);
    ASSERT_TRUE(waitUntil([&] { return symptoms->selectedSymptomsTableView()->rows() == 2; }));
    tap(symptoms->nextButton());
    // The examination step is passed with nothing entered.
    tap(rig.waitForTop<ExaminationViewController>()->nextButton());

    // Diagnosis: the same with the diagnoses.
    auto *diagnosis = rig.waitForTop<DiagnosisViewController>();
    ASSERT_TRUE(diagnosis);
    ASSERT_TRUE(waitUntil([&] { return diagnosis->diagnosisTableView()->rows() == 3; }));
    for (const char *name : {"Whiplash", "Spondylosis", "Torticollis"}) {
        tapRowNamed(diagnosis->diagnosisTableView(), QString::fromUtf8(name));
    }
    ASSERT_EQ(diagnosis->selectedDiagnosisTableView()->rows(), 3);
    // Row 1 is Spondylosis, id Larger; this cell type exposes its button through an accessor.
    tap(static_cast<SelectedItemCell *>(diagnosis->selectedDiagnosisTableView()->cell(1))
            ->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return diagnosis->selectedDiagnosisTableView()->rows() == 2; }));
    tap(diagnosis->nextButton());

    // Prescription: a quantity and a food timing on the large one, the larger one a favourite.
    auto *prescription = rig.waitForTop<PrescriptionViewController>();
    ASSERT_TRUE(prescription);
    ASSERT_TRUE(waitUntil([&] { return prescription->drugsTableView()->rows() == 3; }));
    StepTable *drugs = prescription->drugsTableView();
    // Only Etoricoxib (Large) and Calcium carbonate (9) are prescribed; Tizanidine is only
    // starred.
    tapRowNamed(drugs, QStringLiteral("Etoricoxib 90 mg"));
    tapRowNamed(drugs, QStringLiteral("Calcium carbonate 500 mg"));
    auto *chosen =
        static_cast<SelectedDrugCell1 *>(prescription->selectedDrugsTableView()->cell(0));
    tap(chosen->morningButton);
    // The morning button opens a quantity menu; 1/2 replaces the default 1.
    tap(buttonWithText(prescription->menuController(), QStringLiteral("1/2")));
    tap(chosen->foodTypeButton);
    tap(buttonWithText(prescription->pickerContentView, QStringLiteral("Before")));
    const int larger = rowWithText(drugs, QStringLiteral("Tizanidine 2 mg"));
    // The star writes to the doctor's document, which is polled until the array holds Larger as a
    // full 64-bit value.
    tap(static_cast<CatalogItemCell *>(drugs->cell(larger))->accessoryView());
    ASSERT_TRUE(waitUntil([&] {
        const Value *favourites =
            rig.get(QStringLiteral("doctors"), DoctorId).field(QStringLiteral("favourite_drugs"));
        return favourites && favourites->array() &&
               std::find(favourites->array()->begin(), favourites->array()->end(), Value(Larger)) !=
                   favourites->array()->end();
    }));
    tap(prescription->nextButton());

    // The prescription step's next button hands its data to CaseSheetStandIn, which fills this.
    ASSERT_TRUE(waitUntil([&] { return rig.caseSheet != nullptr; }));
    const CaseSheetModal &sheet = *rig.caseSheet;
    ASSERT_TRUE(sheet.symptoms() && sheet.diagnosis() && sheet.prescription());
    std::vector<std::optional<qint64>> symptomIds;
    for (const Symptom &s : sheet.symptoms()->symptoms) {
        symptomIds.push_back(s.id);
    }
    // Selection order, with Stiff neck removed.
    EXPECT_EQ(symptomIds, (std::vector<std::optional<qint64>>{Large, 9}));
    std::vector<std::optional<qint64>> diagnosisIds;
    for (const Diagnosis &d : sheet.diagnosis()->diagnosis) {
        diagnosisIds.push_back(d.diagnosisId);
    }
    EXPECT_EQ(diagnosisIds, (std::vector<std::optional<qint64>>{Large, 9}));
    const std::vector<DrugRef> &prescribed = sheet.prescription()->prescription;
    ASSERT_EQ(prescribed.size(), 2u);
    EXPECT_EQ(prescribed[0]->drugId(), Large);
    // The first drug shows the changed values and the second keeps the default, so each tap
    // reached the entry whose button it was.
    EXPECT_EQ(prescribed[0]->morningCount, QStringLiteral("1/2"));
    EXPECT_EQ(prescribed[0]->takingType, QStringLiteral("Before"));
    EXPECT_EQ(prescribed[1]->drugId(), 9);
    EXPECT_EQ(prescribed[1]->morningCount, QStringLiteral("1"));
}
