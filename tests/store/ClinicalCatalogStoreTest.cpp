// The catalog reads and writes against every store backend.

#include "StoreConformanceFixture.h"
#include "support/ValuePrinter.h"

#include "model/ClinicalCatalog.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Wraps addDiagnosesToRegion and waits for it. It returns the identifiers given, or an empty list
// after an error.
class ClinicalCatalogStore : public StoreConformance {
protected:
    std::vector<qint64> add(DocumentStore &client, const QString &regionId,
                            const QStringList &names) {
        std::vector<qint64> ids;
        bool done = false;
        addDiagnosesToRegion(client, regionId, names,
                             [&](const std::vector<qint64> *given, const StoreError *e) {
                                 EXPECT_FALSE(e) << (e ? e->description.toStdString() : "");
                                 if (given) {
                                     ids = *given;
                                 }
                                 done = true;
                             });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return ids;
    }
};

} // namespace

TEST_P(ClinicalCatalogStore, SymptomRegionsArriveInRegionOrder) {
    put("symptoms", "a", {{"region_id", 2}, {"region_name", "Knee"}, {"symptoms", Value::Array{}}});
    // Document b has region_id 1 but is written after a, and its id sorts after a's. A result with
    // Neck first therefore follows region_id, not write order or document id.
    put("symptoms", "b",
        {{"region_id", 1},
         {"region_name", "Neck"},
         {"symptoms", Value::Array{Value::Map{{"id", 1}, {"name", "Stiffness"}}}}});
    std::vector<SymptomsByRegion> regions;
    bool done = false;
    loadSymptomCatalog(*store, [&](std::vector<SymptomsByRegion> r) {
        regions = std::move(r);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].regionName, QStringLiteral("Neck"));
    EXPECT_EQ(regions[1].regionName, QStringLiteral("Knee"));
}

TEST_P(ClinicalCatalogStore, NewDiagnosesTakeTheNextIdentifiersFromTheCounter) {
    put("diagnosis", "dxKnee", {{"region_name", "Knee"}, {"diagnosis", Value::Array{}}});
    // No counter yet: numbering starts at 1 and the counter document is made.
    EXPECT_EQ(add(*store, "dxKnee", {"Sprain", "Tear"}), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(*get("diagnosis", "diagnosis_count").value().field("count"), Value(2));

    // With the counter set to 41, the next two names get 42 and 43. The counter ends at the last
    // identifier handed out.
    put("diagnosis", "diagnosis_count", {{"count", 41}});
    EXPECT_EQ(add(*store, "dxKnee", {"Bursitis ", "Plica"}), (std::vector<qint64>{42, 43}));
    EXPECT_EQ(*get("diagnosis", "diagnosis_count").value().field("count"), Value(43));
    const DocumentSnapshot knee = get("diagnosis", "dxKnee").value();
    // Sprain and Tear take entries 0 and 1, so entry 2 is Bursitis, stored with its trailing space
    // unchanged.
    const Value::Array &entries = *knee.field("diagnosis")->array();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2], Value(Value::Map{{"diagnosis_id", 42}, {"diagnosis_name", "Bursitis "}}));

    // A new region is a new document with a generated identifier.
    std::vector<qint64> ids;
    bool done = false;
    // The new region draws from the same counter, so its single diagnosis gets 44, following 43.
    addRegionWithDiagnoses(*store, "Hip", {"Hip bursitis"},
                           [&](const std::vector<qint64> *given, const StoreError *) {
                               ids = *given;
                               done = true;
                           });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(ids, std::vector<qint64>{44});
    std::vector<DiagnosisRegion> regions;
    std::vector<Diagnosis> diagnoses;
    std::optional<qint64> counter;
    QObject owner;
    // Each change fills regions, diagnoses and counter through applyDiagnosisCatalogChange. The
    // wait lasts until both regions and the counter have arrived.
    listenDiagnosisCatalog(*store, &owner, [&](const DocumentChange &c) {
        applyDiagnosisCatalogChange(c, regions, diagnoses, counter);
    });
    ASSERT_TRUE(waitUntil([&] { return regions.size() == 2 && counter; }));
    EXPECT_EQ(counter, 44);
    auto hip = std::find_if(diagnoses.begin(), diagnoses.end(), [](const Diagnosis &d) {
        return d.regionName == QStringLiteral("Hip");
    });
    ASSERT_NE(hip, diagnoses.end());
    EXPECT_EQ(hip->diagnosisId, 44);
    EXPECT_EQ(hip->diagnosisName, QStringLiteral("Hip bursitis"));
}

TEST_P(ClinicalCatalogStore, TwoTabletsSavingAtOnceNeverShareAnIdentifier) {
    put("diagnosis", "dxKnee", {{"region_name", "Knee"}, {"diagnosis", Value::Array{}}});
    put("diagnosis", "diagnosis_count", {{"count", 41}});
    // A second client opened on the same backend stands in for the other tablet.
    auto tablet = backend->open();
    std::vector<qint64> all;
    int done = 0;
    // Ten calls of two names each are started before any completes, alternating between the two
    // clients.
    for (int round = 0; round < 5; ++round) {
        for (DocumentStore *client : {store.get(), tablet.get()}) {
            addDiagnosesToRegion(*client, "dxKnee", {"A", "B"},
                                 [&](const std::vector<qint64> *ids, const StoreError *e) {
                                     EXPECT_FALSE(e) << (e ? e->description.toStdString() : "");
                                     if (ids) {
                                         all.insert(all.end(), ids->begin(), ids->end());
                                     }
                                     ++done;
                                 });
        }
    }
    ASSERT_TRUE(waitUntil([&] { return done == 10; }, 20000));
    EXPECT_EQ(all.size(), 20u);
    // Starting from 41, there must be 20 distinct identifiers, the lowest 42. The counter must end
    // at 41 + 20 = 61, and the region must hold all 20 entries.
    EXPECT_EQ(QSet<qint64>(all.begin(), all.end()).size(), 20);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), 42);
    EXPECT_EQ(*get("diagnosis", "diagnosis_count").value().field("count"), Value(61));
    EXPECT_EQ(get("diagnosis", "dxKnee").value().field("diagnosis")->array()->size(), 20u);
}

TEST_P(ClinicalCatalogStore, FavouritesAreAddedAndRemovedInTheDoctorDocument) {
    put("doctors", "doc", {{"favourite_drugs", Value::Array{2}}});
    QList<QList<qint64>> seen;
    QObject owner;
    // Each callback adds one list to seen. The first one is the document's current favourites,
    // [2].
    listenFavouriteDrugs(*store, &owner, "doc", [&](QList<qint64> ids) { seen << ids; });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    setDrugFavourite(*store, "doc", 7, true);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last(), (QList<qint64>{2, 7}));
    setDrugFavourite(*store, "doc", 2, false);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.last(), (QList<qint64>{7}));
    // A missing drug id with true appends 0 to the list.
    setDrugFavourite(*store, "doc", std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen.last(), (QList<qint64>{7, 0}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ClinicalCatalogStore, ::testing::ValuesIn(testableBackends()),
                         [](const auto &info) { return info.param; });
