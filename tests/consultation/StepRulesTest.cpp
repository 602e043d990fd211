// The consultation's rules that need no screen: chips, the note from a scribble, the hand-off
// patient record, selections, search, the add-diagnosis heights and the quantity slots.
#include "consultation/StepRules.h"
#include "model/CaseSheetRecords.h"
#include "support/ValuePrinter.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// Turns a null C string into nullopt, so a table row can leave a field absent; any other string is
// decoded as UTF-8.
std::optional<QString> text(const char *s) {
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

// Every point gets the same pen width and the same two trailing values, 1.0 and 0.0. Only the
// width changes the bounds that the note height is read from.
Stroke strokeThrough(std::vector<QPointF> points, qreal width) {
    Stroke stroke;
    stroke.ink.width = width;
    for (const QPointF &p : points) {
        stroke.points.push_back({p, 1.0, 0.0});
    }
    return stroke;
}

// Wraps the Drug in the shared DrugRef, so later checks can compare by pointer as well as by id.
DrugRef drug(std::optional<qint64> id, const char *name) {
    return std::make_shared<Drug>(id, text(name));
}

// A drug without an id shows up as -1. It keeps its place in the list, so order checks still see
// it.
std::vector<qint64> idsOf(const std::vector<DrugRef> &drugs) {
    std::vector<qint64> ids;
    for (const DrugRef &d : drugs) {
        ids.push_back(d->drugId().value_or(-1));
    }
    return ids;
}

} // namespace

// The rows show that "s" is added to the period only when the duration, read as a whole number, is
// above 1. So "3" and "2" get it, but "1", "0", "-4", "two" and " 3" do not. An absent field
// prints as empty text, and so does an absent period: a null period with "12" still gets the "s".
TEST(Chips, TextFollowsTheBookedSymptom) {
    struct Case {
        const char *symptom, *duration, *type;
        const char *expected;
    };
    const Case cases[] = {
        {"Fever", "3", "Day", "Fever - 3 Days"},
        {"Fever", "1", "Day", "Fever - 1 Day"},
        {"Fever", "two", "Day", "Fever - two Day"},
        {"Fever", nullptr, "Day", "Fever -  Day"},
        {"Fever", "2", "Week", "Fever - 2 Weeks"},
        {"Fever", "0", "Day", "Fever - 0 Day"},
        {"Fever", "-4", "Day", "Fever - -4 Day"},
        {"Fever", " 3", "Day", "Fever -  3 Day"}, // not a whole number as written
        {nullptr, "12", nullptr, " - 12 s"},
        {nullptr, nullptr, nullptr, " -  "},
    };
    // The expected chip is streamed into the failure message so that a failing row can be told
    // apart from the others.
    for (const Case &c : cases) {
        EXPECT_EQ(chipText({text(c.symptom), text(c.duration), text(c.type)}),
                  QString::fromUtf8(c.expected))
            << c.expected;
    }
}

// The numeric overload adds 50 to the width and fixes the height at 56. The string overload
// measures with chipFont, so its width follows that font's metrics.
TEST(Chips, SizeIsTheTextWidthPlusFiftyByFiftySix) {
    EXPECT_EQ(chipSize(100.0), QSizeF(150, 56));
    EXPECT_EQ(chipSize(0.0), QSizeF(50, 56));
    const QString chip = QStringLiteral("Back pain - 2 Weeks");
    const QFont font = chipFont();
    EXPECT_EQ(font.pixelSize(), 16);
    // The text overload must agree with the font: horizontal advance at 16 px, plus the same 50.
    EXPECT_DOUBLE_EQ(chipSize(chip).width(), QFontMetricsF(font).horizontalAdvance(chip) + 50);
    // The width grows with the text; it is not a fixed chip width.
    EXPECT_GT(chipSize(chip + chip).width(), chipSize(chip).width());
}

TEST(NoteFromScribble, HeightIsTheLowestPointAnyStrokeReaches) {
    // An empty drawing hands on no drawing at all rather than an empty one, and its height is 0.
    EXPECT_FALSE(noteFromScribble(Drawing()).drawing);
    EXPECT_EQ(noteFromScribble(Drawing()).height, 0);

    // Points from 121.5 to 178.5 with a 3-point pen: the stroke covers y 120 to 180.
    Drawing one;
    one.append(strokeThrough({{40, 121.5}, {90, 150}, {60, 178.5}}, 3));
    // The bounds include half the pen width on each side: 121.5 - 1.5 = 120 and 178.5 + 1.5 = 180.
    // The height checks below rest on this.
    ASSERT_EQ(one.bounds().top(), 120);
    ASSERT_EQ(one.bounds().bottom(), 180);
    const ScribbleNote note = noteFromScribble(one);
    ASSERT_TRUE(note.drawing);
    EXPECT_EQ(*note.drawing, one);
    // The height is the bottom of the bounds (180), not the box height (180 - 120 = 60).
    EXPECT_EQ(note.height, 180);

    Drawing two = one;
    // A zero-width pen adds no margin, so this stroke's lowest point, 410, becomes the height of
    // the whole drawing.
    two.append(strokeThrough({{10, 300}, {700, 410}}, 0));
    EXPECT_EQ(noteFromScribble(two).height, 410);
}

// The last name never reaches the record. Age, gender, ids, date and diagnoses pass through
// unchanged, and the review is set to 15 days whatever the appointment says.
TEST(PatientRecord, FirstNameOnlyStoredDiagnosesAndAFifteenDayReview) {
    CloudAppointmentData appointment;
    appointment.patientFirstName = QStringLiteral("Kavya");
    appointment.patientLastName = QStringLiteral("Menon");
    appointment.patientAge = QStringLiteral("41");
    appointment.patientGender = QStringLiteral("Female");
    appointment.patientId = QStringLiteral("P-19");
    appointment.patientViewableId = QStringLiteral("VC-0019");
    appointment.appointmentId = QStringLiteral("appt7");
    appointment.appointmentDate = QDateTime(QDate(2026, 3, 2), QTime(10, 30), Qt::UTC);
    appointment.diagnosis = std::vector<Diagnosis>{
        {3, QStringLiteral("Whiplash injury"), QStringLiteral("dxNeck"), QStringLiteral("Neck")}};
    // The maker takes a pointer; a null pointer still gives a record, as the second half shows.
    const auto record = makeCaseSheetPatientDetails(&appointment);
    EXPECT_EQ(record->name(), QStringLiteral("Kavya"));
    EXPECT_EQ(record->age(), QStringLiteral("41"));
    EXPECT_EQ(record->gender(), QStringLiteral("Female"));
    EXPECT_EQ(record->patientId(), QStringLiteral("P-19"));
    EXPECT_EQ(record->patientViewableId(), QStringLiteral("VC-0019"));
    EXPECT_EQ(record->appointmentId(), QStringLiteral("appt7"));
    EXPECT_EQ(record->appointmentDate(), appointment.appointmentDate);
    // The stored diagnoses are copied into the record as they are, with no filtering by region.
    EXPECT_EQ(record->diagnosis, appointment.diagnosis);
    EXPECT_EQ(record->reviewIn, 15);

    // A null appointment gives a record whose optional fields are all empty. The 15-day review is
    // the only value that is still set.
    const auto none = makeCaseSheetPatientDetails(nullptr);
    EXPECT_FALSE(none->name());
    EXPECT_FALSE(none->appointmentId());
    EXPECT_FALSE(none->diagnosis);
    EXPECT_EQ(none->reviewIn, 15);
}

// toggleSymptom returns true when it adds and false when it removes, and it matches by id alone.
TEST(SymptomSelection, TapsToggleByIdAndTheOtherRulesAsWritten) {
    const Symptom fever{1, QStringLiteral("Fever"), 1, QStringLiteral("Day")};
    const Symptom cough{2, QStringLiteral("Cough"), 1, QStringLiteral("Day")};
    std::vector<Symptom> selected;
    EXPECT_TRUE(toggleSymptom(selected, fever));
    EXPECT_TRUE(toggleSymptom(selected, cough));
    EXPECT_FALSE(toggleSymptom(selected, fever)); // the second tap takes it off
    ASSERT_EQ(selected, std::vector<Symptom>{cough});

    // Deselecting needs all four fields equal: a changed duration is not matched.
    selected[0].duration = 5;
    // removeEqualSymptom compares all four fields, so the edited duration keeps cough in the list.
    EXPECT_FALSE(removeEqualSymptom(selected, cough));
    EXPECT_EQ(selected.size(), 1u);

    // Symptoms without id match each other and the delete tag 0 removes them all.
    const Symptom a{std::nullopt, QStringLiteral("A"), 1, QStringLiteral("Day")};
    const Symptom b{std::nullopt, QStringLiteral("B"), 1, QStringLiteral("Day")};
    std::vector<Symptom> anonymous{a};
    // Two absent ids count as equal, so B is seen as already held while only A is in the list.
    EXPECT_TRUE(holdsSymptomWithId(anonymous, b.id));
    anonymous.push_back(b);
    anonymous.push_back(fever);
    // Tag 0 matches every symptom without an id, so both A and B go and fever (id 1) stays.
    removeSymptomsWithTag(anonymous, 0);
    EXPECT_EQ(anonymous, std::vector<Symptom>{fever});
}

// The period is pluralised only for durations above 1. An already plural "Days" gets no second
// "s", an empty period stays empty, and 0 keeps the singular.
TEST(SymptomSelection, TheRowsPeriodAgreesWithItsDuration) {
    const struct {
        const char *period;
        qint64 duration;
        const char *shown;
    } cases[] = {
        {"Day", 1, "Day"},   {"Day", 2, "Days"},  {"Week", 3, "Weeks"}, {"Month", 12, "Months"},
        {"Year", 1, "Year"}, {"Days", 5, "Days"}, {"", 4, ""},          {"Week", 0, "Week"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(periodTitle(QString::fromUtf8(c.period), c.duration), QString::fromUtf8(c.shown))
            << c.period << " " << c.duration;
    }
}

// The lookup returns the symptoms of the first region with that exact name. An absent name does
// not match the unnamed region, and an unknown name gives nullopt.
TEST(SymptomSelection, RegionsAreMatchedByName) {
    const std::vector<SymptomsByRegion> regions{
        {1, QStringLiteral("Neck"), {{1, QStringLiteral("Neck pain"), 1, QStringLiteral("Day")}}},
        {2, std::nullopt, {{2, QStringLiteral("Unnamed"), 1, QStringLiteral("Day")}}},
        {3, QStringLiteral("Neck"), {{3, QStringLiteral("Second"), 1, QStringLiteral("Day")}}}};
    auto neck = symptomsOfRegionNamed(regions, QStringLiteral("Neck"));
    ASSERT_TRUE(neck);
    // Two regions are named "Neck"; the one with id 1 comes first in the vector and wins.
    EXPECT_EQ((*neck)[0].id, 1); // the first region of that name
    EXPECT_FALSE(symptomsOfRegionNamed(regions, std::nullopt));
    EXPECT_FALSE(symptomsOfRegionNamed(regions, QStringLiteral("Knee")));
}

TEST(DiagnosisSelection, EqualityRegionsAndTheSavedList) {
    const Diagnosis sprain{11, QStringLiteral("ACL sprain"), QStringLiteral("dxKnee"),
                           QStringLiteral("Knee")};
    const Diagnosis renamed{11, QStringLiteral("ACL sprain"), QStringLiteral("dxKnee"),
                            QStringLiteral("Knee joint")};
    const Diagnosis bare{std::nullopt, QStringLiteral("Unfiled"), std::nullopt, std::nullopt};
    const std::vector<Diagnosis> catalog{sprain, renamed, bare};

    // The region filter is an exact name match: "Knee joint" and the diagnosis without a region
    // are both left out.
    EXPECT_EQ(diagnosesOfRegionNamed(catalog, QStringLiteral("Knee")),
              std::vector<Diagnosis>{sprain});
    // An absent region name matches nothing, even though bare itself has no region name.
    EXPECT_TRUE(diagnosesOfRegionNamed(catalog, std::nullopt).empty());
    // A first region without a name falls back to "Head"; an empty list gives nullopt.
    EXPECT_EQ(firstRegionName({{QStringLiteral("r1"), std::nullopt}}), QStringLiteral("Head"));
    EXPECT_EQ(firstRegionName({{QStringLiteral("r1"), QStringLiteral("Neck")}}),
              QStringLiteral("Neck"));
    EXPECT_FALSE(firstRegionName({}));

    std::vector<Diagnosis> selected;
    EXPECT_TRUE(toggleDiagnosis(selected, sprain));
    // Unlike symptoms, diagnoses are compared in all four fields, so two entries with the same id
    // 11 can both be selected.
    EXPECT_TRUE(toggleDiagnosis(selected, renamed)); // not equal in all four fields
    EXPECT_TRUE(toggleDiagnosis(selected, bare));
    // Removing sprain keeps the others in their original order: renamed, then bare.
    EXPECT_FALSE(toggleDiagnosis(selected, sprain));
    EXPECT_EQ(selected, (std::vector<Diagnosis>{renamed, bare}));

    // Absent fields are written out: a missing id as 0, and a missing region id and name as empty
    // strings, under snake-case keys.
    EXPECT_EQ(savedDiagnosisList(selected),
              Value(Value::Array{Value::Map{{"diagnosis_id", 11},
                                            {"diagnosis_name", "ACL sprain"},
                                            {"region_id", "dxKnee"},
                                            {"region_name", "Knee joint"}},
                                 Value::Map{{"diagnosis_id", 0},
                                            {"diagnosis_name", "Unfiled"},
                                            {"region_id", ""},
                                            {"region_name", ""}}}));
    // An empty selection saves an empty array, not a missing value.
    EXPECT_EQ(savedDiagnosisList({}), Value(Value::Array{}));

    // Tag 0 removes the diagnosis without an id; renamed (id 11) survives.
    removeDiagnosesWithTag(selected, 0);
    EXPECT_EQ(selected, std::vector<Diagnosis>{renamed});
}

TEST(AddDiagnosis, PreferredHeightGrowsBySixtyUntilFiveRows) {
    // The height is 363 + 60 × rows, capped at five rows: 1 → 423, 5 → 663, and 6 or 9 stay at
    // 663.
    const std::pair<int, int> cases[] = {{1, 423}, {2, 483}, {3, 543}, {4, 603},
                                         {5, 663}, {6, 663}, {9, 663}};
    for (const auto &[rows, height] : cases) {
        EXPECT_EQ(addDiagnosisPreferredHeight(rows), height) << rows << " rows";
    }
}

TEST(AddDiagnosis, OnlyNamesThatAreNotBlankAreFiledAsTyped) {
    // Empty and whitespace-only names are dropped. The others are filed exactly as typed, trailing
    // space included.
    EXPECT_EQ(diagnosisNamesToFile({QStringLiteral("Tennis elbow"), QString(),
                                    QStringLiteral("  \n\t"), QStringLiteral("Bursitis ")}),
              (QStringList{QStringLiteral("Tennis elbow"), QStringLiteral("Bursitis ")}));
    EXPECT_TRUE(diagnosisNamesToFile({}).isEmpty());
}

TEST(DrugSelection, SearchIgnoresCaseAndSkipsDrugsWithoutName) {
    const std::vector<DrugRef> drugs{drug(1, "Paracetamol 500 mg"), drug(2, "PANTOPRAZOLE 40"),
                                     drug(3, nullptr), drug(4, "Ibuprofen")};
    // The match is a case-insensitive substring: "pa" finds "Paracetamol" and "PANTOPRAZOLE" but
    // not the nameless drug 3.
    EXPECT_EQ(idsOf(searchDrugs(drugs, QStringLiteral("pa"))), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(idsOf(searchDrugs(drugs, QStringLiteral("PROFEN"))), (std::vector<qint64>{4}));
    EXPECT_EQ(idsOf(searchDrugs(drugs, QStringLiteral("zz"))), std::vector<qint64>{});
    // An empty query returns every drug, even the one without a name.
    EXPECT_EQ(idsOf(searchDrugs(drugs, QString())), (std::vector<qint64>{1, 2, 3, 4}));
    // The same instances, not copies.
    EXPECT_EQ(searchDrugs(drugs, QStringLiteral("ibu"))[0].get(), drugs[3].get());
}

TEST(DrugSelection, TemplatesAddWhatIsMissingAndTakeAllTheirDrugsOff) {
    const DrugRef three = drug(3, "Three"), seven = drug(7, "Seven"), nine = drug(9, "Nine");
    const DrugTemplate pair(1, QStringLiteral("Pair"), {three, seven});
    std::vector<DrugRef> selected{seven, nine};
    // Only the missing drug 3 is appended. Drug 7 keeps its place, so the order becomes 7, 9, 3.
    chooseTemplate(selected, pair);
    EXPECT_EQ(idsOf(selected), (std::vector<qint64>{7, 9, 3}));
    // Unchoosing removes every drug of the template, including 7, which was chosen before the
    // template.
    unchooseTemplate(selected, pair);
    EXPECT_EQ(idsOf(selected), (std::vector<qint64>{9}));

    EXPECT_TRUE(chooseDrug(selected, three));
    // Choosing an already chosen drug returns false and adds no duplicate.
    EXPECT_FALSE(chooseDrug(selected, three));
    unchooseDrug(selected, three);
    EXPECT_EQ(idsOf(selected), (std::vector<qint64>{9}));
    // The tag is the drug id, so tag 9 removes drug 9.
    removeDrugsWithTag(selected, 9);
    EXPECT_TRUE(selected.empty());

    // The template's drugs are joined in template order with ", ".
    EXPECT_EQ(templateDrugNames(pair), QStringLiteral("Three, Seven"));
    EXPECT_EQ(drugWithId({drug(std::nullopt, "No id"), seven}, 7), seven);
    // Drugs without an id are skipped by the lookup, so id 0 finds nothing. Symptom tags behave
    // differently: there, 0 removes the entries without an id.
    EXPECT_EQ(drugWithId({drug(std::nullopt, "No id")}, 0), nullptr);
}

TEST(DrugSelection, QuantitySlotsWriteTheirFieldAsText) {
    Drug d(5, QStringLiteral("Thiocolchicoside"));
    // Each slot number pairs with the member pointer that quantityField is expected to return.
    const std::pair<int, std::optional<QString> Drug::*> slots[] = {{1, &Drug::morningCount},
                                                                    {2, &Drug::afterNoonCount},
                                                                    {3, &Drug::eveningCount},
                                                                    {4, &Drug::nightCount}};
    for (const auto &[slot, field] : slots) {
        ASSERT_EQ(quantityField(slot), field);
        // Slots start at 1 and the choices at index 0, hence slot - 1. Each slot writes the choice
        // of the same position into its own field.
        d.*quantityField(slot) = QuantityChoices[slot - 1];
    }
    EXPECT_EQ(d.morningCount, QStringLiteral("0"));
    EXPECT_EQ(d.afterNoonCount, QStringLiteral("1/2"));
    EXPECT_EQ(d.eveningCount, QStringLiteral("1"));
    EXPECT_EQ(d.nightCount, QStringLiteral("2"));
    // Slot numbers outside 1 to 4 give a null member pointer, so callers must check before
    // dereferencing.
    EXPECT_EQ(quantityField(0), nullptr);
    EXPECT_EQ(quantityField(5), nullptr);

    // The food timing buttons are tagged 1 to 3, in the order "-", "Before", "After".
    EXPECT_EQ(foodTimingChoices(), (std::vector<ButtonDetail>{{QStringLiteral("-"), 1},
                                                              {QStringLiteral("Before"), 2},
                                                              {QStringLiteral("After"), 3}}));
}
