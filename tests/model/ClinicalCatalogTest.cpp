/*
 * Tests the catalog loaders that turn stored documents into symptom regions, diagnosis lists, and
 * prescription drugs and templates. Each loader is called directly with hand-built
 * DocumentSnapshot or DocumentChange values and with output vectors the test owns. This makes
 * state carried across calls visible, such as the diagnosis counter and the drugs that later
 * templates share. A local ConsoleCapture swaps the Console sink for a lambda that appends to
 * consoleLines, so tests can count the lines a bad document writes.
 */
#include "model/ClinicalCatalog.h"
#include "platform/base/Console.h"

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// Shared by every ConsoleCapture; each new capture clears it, so counts cover only the lines
// written after the capture starts.
QStringList consoleLines;

class ConsoleCapture {
public:
    ConsoleCapture() {
        consoleLines.clear();
        Console::setSink([](const QString &line) { consoleLines << line; });
    }
    // Leaving scope sets a null sink, which ends the capture so later calls no longer append to
    // consoleLines.
    ~ConsoleCapture() { Console::setSink(nullptr); }
};

// Wraps the fields in a snapshot with the given id; kind defaults to Added.
DocumentChange change(const QString &id, Value::Map fields,
                      DocumentChange::Kind kind = DocumentChange::Added) {
    return {kind, DocumentSnapshot(id, Value(std::move(fields))), -1, 0};
}

// Builds a region document with one diagnosis entry per pair. The region id is not stored here but
// taken from the document id, as the dxKnee diagnoses show.
Value::Map region(const char *name, std::vector<std::pair<int, const char *>> entries) {
    Value::Array list;
    for (const auto &[id, n] : entries) {
        list.push_back(Value::Map{{"diagnosis_id", id}, {"diagnosis_name", n}});
    }
    return {{"region_name", name}, {"diagnosis", Value(std::move(list))}};
}

// A drug whose dose fields are all text; the name follows from the id, so drugMap(3) is named Drug
// 3.
Value drugMap(int id) {
    return Value::Map{{"drug_id", id},    {"drug_name", QStringLiteral("Drug %1").arg(id)},
                      {"morning", "1"},   {"after_noon", "0"},
                      {"evening", "1/2"}, {"night", "0"},
                      {"food", "After"},  {"course", "5 days"}};
}

DocumentSnapshot prescriptionDocument(Value::Array drugs, Value::Array templates) {
    return DocumentSnapshot("p1", Value::Map{{"drug_array", Value(std::move(drugs))},
                                             {"template_array", Value(std::move(templates))}});
}

// Lists drug ids in vector order and writes -1 for a drug without an id, so that drug still shows
// in the comparison.
std::vector<qint64> ids(const std::vector<DrugRef> &drugs) {
    std::vector<qint64> result;
    for (const auto &d : drugs) {
        result.push_back(d->drugId().value_or(-1));
    }
    return result;
}

} // namespace

// Every symptom gets a duration of 1 Day. A stored value of the wrong type, such as the id text
// "7" or the name 3, leaves that field absent while the entry stays.
TEST(SymptomCatalog, EntriesGetOneDayAndKeepWhatIsStored) {
    auto region = symptomsFromDocument(DocumentSnapshot(
        "s", Value::Map{{"region_id", 2},
                        {"region_name", "Knee"},
                        {"symptoms", Value::Array{Value::Map{{"id", 5}, {"name", "Swelling"}},
                                                  Value::Map{{"name", "Locking"}},
                                                  Value::Map{{"id", "7"}, {"name", 3}}}}}));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->regionId, 2);
    EXPECT_EQ(region->regionName, QStringLiteral("Knee"));
    ASSERT_EQ(region->symptoms.size(), 3u);
    EXPECT_EQ(region->symptoms[0],
              (Symptom{5, QStringLiteral("Swelling"), 1, QStringLiteral("Day")}));
    EXPECT_EQ(region->symptoms[1],
              (Symptom{std::nullopt, QStringLiteral("Locking"), 1, QStringLiteral("Day")}));
    EXPECT_EQ(region->symptoms[2], (Symptom{std::nullopt, std::nullopt, 1, QStringLiteral("Day")}));

    // A symptoms list with a non-map element and a document with no symptoms list are both
    // rejected, each with one line; the first line names the document path symptoms/bad.
    ConsoleCapture capture;
    EXPECT_FALSE(
        symptomsFromDocument(DocumentSnapshot("bad", Value::Map{{"symptoms", Value::Array{1}}})));
    EXPECT_FALSE(symptomsFromDocument(DocumentSnapshot("none", Value::Map{{"region_id", 1}})));
    ASSERT_EQ(consoleLines.size(), 2);
    EXPECT_TRUE(consoleLines[0].contains("symptoms/bad")) << consoleLines[0].toStdString();
}

TEST(DiagnosisCatalog, ChangesOnlyEverAddAndNeverDuplicate) {
    std::vector<DiagnosisRegion> regions;
    std::vector<Diagnosis> diagnoses;
    std::optional<qint64> counter;
    // Threads the same regions, diagnoses and counter through each change, so every call sees what
    // the earlier ones left.
    auto apply = [&](const DocumentChange &c) {
        applyDiagnosisCatalogChange(c, regions, diagnoses, counter);
    };

    apply(change("dxKnee", region("Knee", {{1, "Sprain"}, {2, "Tear"}})));
    // Sending the same region again as Modified adds neither a region nor diagnoses, because both
    // are already listed.
    apply(change("dxKnee", region("Knee", {{1, "Sprain"}, {2, "Tear"}}), DocumentChange::Modified));
    EXPECT_EQ(regions.size(), 1u);
    EXPECT_EQ(diagnoses.size(), 2u);
    EXPECT_EQ(diagnoses[1], (Diagnosis{2, QStringLiteral("Tear"), QStringLiteral("dxKnee"),
                                       QStringLiteral("Knee")}));

    // The diagnosis_count document only sets the counter; a later text count clears it to absent
    // rather than keeping 41.
    apply(change("diagnosis_count", {{"count", 41}}));
    EXPECT_EQ(counter, 41);
    EXPECT_EQ(regions.size(), 1u); // the counter is never a region
    apply(change("diagnosis_count", {{"count", "41"}}, DocumentChange::Modified));
    EXPECT_FALSE(counter);

    // A renamed region is listed again under its new name, with its diagnoses.
    apply(change("dxKnee", region("Knee joint", {{1, "Sprain"}, {2, "Tear"}}),
                 DocumentChange::Modified));
    // Identity includes the name: the same document under a new name is a new region, and its two
    // diagnoses are added again, giving four.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[1],
              (DiagnosisRegion{QStringLiteral("dxKnee"), QStringLiteral("Knee joint")}));
    EXPECT_EQ(diagnoses.size(), 4u);

    // A removal takes nothing away.
    apply(change("dxKnee", region("Knee", {{1, "Sprain"}}), DocumentChange::Removed));
    EXPECT_EQ(regions.size(), 2u);
    EXPECT_EQ(diagnoses.size(), 4u);

    ConsoleCapture capture;
    // A diagnosis value that is not a list rejects the document: no region is added and one line
    // is written.
    apply(change("broken", {{"region_name", "Hip"}, {"diagnosis", "none"}}));
    EXPECT_EQ(regions.size(), 2u);
    EXPECT_EQ(consoleLines.size(), 1);
}

// Favourites move to the front but keep the order they have in the document, not in the favourites
// list: favourites 9 and 3 over drugs 3, 7, 9 give 3, 9, 7. isFavourited stays unset when
// favourites are unknown, and it is false for the other drugs whenever a list is given, even an
// empty one.
TEST(PrescriptionCatalog, FavouritesComeFirstAndDefaultsAreRead) {
    struct Case {
        const char *what;
        std::optional<QList<qint64>> favourites;
        std::vector<qint64> order;
        std::vector<std::optional<bool>> flags;
    } cases[] = {
        {"favourite 7", QList<qint64>{7}, {7, 3, 9}, {true, false, false}},
        {"no favourites known",
         std::nullopt,
         {3, 7, 9},
         {std::nullopt, std::nullopt, std::nullopt}},
        {"empty favourites", QList<qint64>{}, {3, 7, 9}, {false, false, false}},
        {"two favourites keep their order", QList<qint64>{9, 3}, {3, 9, 7}, {true, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DrugRef> drugs;
        std::vector<DrugTemplateRef> templates;
        applyPrescriptionCatalogDocument(
            prescriptionDocument({drugMap(3), drugMap(7), drugMap(9)}, {}), c.favourites, drugs,
            templates);
        EXPECT_EQ(ids(drugs), c.order);
        for (size_t i = 0; i < drugs.size(); ++i) {
            EXPECT_EQ(drugs[i]->isFavourited, c.flags[i]) << i;
        }
    }
    std::vector<DrugRef> drugs;
    std::vector<DrugTemplateRef> templates;
    // Dose texts are copied as stored: the evening value stays 1/2 and the food key fills
    // takingType.
    applyPrescriptionCatalogDocument(prescriptionDocument({drugMap(3)}, {}), std::nullopt, drugs,
                                     templates);
    EXPECT_EQ(drugs[0]->drugName(), QStringLiteral("Drug 3"));
    EXPECT_EQ(drugs[0]->eveningCount, QStringLiteral("1/2"));
    EXPECT_EQ(drugs[0]->takingType, QStringLiteral("After"));
    EXPECT_EQ(drugs[0]->course, QStringLiteral("5 days"));
}

// Template 1 lists drug 9 then drug 3, so its entries are drugs[1] and drugs[0] themselves, not
// copies; writing a morning count through the template changes the catalog drug.
TEST(PrescriptionCatalog, TemplatesShareTheDrugInstances) {
    std::vector<DrugRef> drugs;
    std::vector<DrugTemplateRef> templates;
    ConsoleCapture capture;
    applyPrescriptionCatalogDocument(
        prescriptionDocument(
            {drugMap(3), drugMap(9)},
            {Value::Map{
                 {"template_id", 1}, {"template_name", "Pain"}, {"drugs", Value::Array{9, 3}}},
             Value::Map{
                 {"template_id", 2}, {"template_name", "Broken"}, {"drugs", Value::Array{9, "x"}}},
             Value::Map{{"template_id", 3},
                        {"template_name", "Unknown drug"},
                        {"drugs", Value::Array{3, 42}}}}),
        std::nullopt, drugs, templates);
    // Template 2, with a text among its drug ids, is dropped, while template 3 keeps drug 3 and
    // loses only the unknown 42; each problem writes one line, two in all.
    ASSERT_EQ(templates.size(), 2u); // the broken one is skipped
    ASSERT_EQ(templates[0]->drugs().size(), 2u);
    EXPECT_EQ(templates[0]->drugs()[0].get(), drugs[1].get());
    EXPECT_EQ(templates[0]->drugs()[1].get(), drugs[0].get());
    EXPECT_FALSE(templates[0]->isFavourited);
    templates[0]->drugs()[0]->morningCount = QStringLiteral("2");
    EXPECT_EQ(drugs[1]->morningCount, QStringLiteral("2"));
    ASSERT_EQ(templates[1]->drugs().size(), 1u); // drug 42 does not exist
    EXPECT_EQ(consoleLines.size(), 2);

    // A later document's template can name drugs of an earlier one.
    applyPrescriptionCatalogDocument(
        prescriptionDocument({drugMap(11)},
                             {Value::Map{{"template_id", 4}, {"drugs", Value::Array{3, 11}}}}),
        std::nullopt, drugs, templates);
    // Template 4 finds drug 3 from the first call and drug 11 from this one, because its ids are
    // resolved against the whole accumulated drugs vector.
    EXPECT_EQ(templates.back()->drugs().size(), 2u);

    // A document without its lists adds nothing.
    const size_t before = drugs.size();
    // Only drug_array is present here; without template_array, even drug 1 is left out.
    applyPrescriptionCatalogDocument(
        DocumentSnapshot("x", Value::Map{{"drug_array", Value::Array{drugMap(1)}}}), std::nullopt,
        drugs, templates);
    EXPECT_EQ(drugs.size(), before);
}

// Only a list made wholly of integers is returned. A missing field, a single integer, a list
// holding text and a null doctor pointer all give an empty list, never part of one.
TEST(FavouriteDrugs, OnlyAListOfIntegersCounts) {
    struct Case {
        const char *what;
        std::optional<Value> field;
        QList<qint64> expected;
    } cases[] = {
        {"list", Value(Value::Array{7, 3}), {7, 3}},
        {"missing", std::nullopt, {}},
        {"not a list", Value(7), {}},
        {"list with text", Value(Value::Array{7, "3"}), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Value::Map fields;
        if (c.field) {
            // The key is written only when the case has a value, so a missing field is told apart
            // from a wrong one.
            fields.emplace("favourite_drugs", *c.field);
        }
        const DocumentSnapshot doctor("d", Value(fields));
        EXPECT_EQ(favouriteDrugsFrom(&doctor), c.expected);
    }
    EXPECT_EQ(favouriteDrugsFrom(nullptr), QList<qint64>{});
}
