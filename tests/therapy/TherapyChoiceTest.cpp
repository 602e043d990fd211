// The list logic of the lab requests and the exercise plan, without widgets.
#include "../platform/ScreenTestSupport.h"
#include "therapy/ExerciseChoice.h"
#include "therapy/LabRequestChoice.h"
#include "therapy/TherapyPlanRecords.h"

#include <gtest/gtest.h>

using namespace vendara;

namespace {
// Every request made here has the same region id "r", so two of them differ only in id, name and
// region name. The catalogue round trip below relies on that region id coming back from the
// catalogue.
labRequestObject request(std::optional<QString> id, QString name, std::optional<QString> region) {
    labRequestObject r;
    r.requestId = std::move(id);
    r.requestName = std::move(name);
    r.regionId = QStringLiteral("r");
    r.regionName = std::move(region);
    return r;
}

// This returns a shared reference, and the plan tests compare these references. Two references are
// equal only when they point to the same instance, not when their fields match.
exerciseObjectRef exercise(std::optional<qint64> id, std::optional<QString> name) {
    auto e = std::make_shared<exerciseObject>();
    e->exerciseId = id;
    e->exerciseName = std::move(name);
    return e;
}
} // namespace

TEST(LabRequestChoice, TestNumberIsTheDecimalRequestIdOrZero) {
    struct Case {
        std::optional<QString> id;
        int number;
    };
    // A leading zero is allowed ("007" gives 7), and so is a sign ("-3"). An absent id, an empty
    // one, a hex one or one with trailing letters gives 0. So does "99999999999", which is larger
    // than a 32-bit int can hold.
    const Case cases[] = {{QStringLiteral("42"), 42},  {QStringLiteral("007"), 7},
                          {QStringLiteral("-3"), -3},  {std::nullopt, 0},
                          {QStringLiteral(""), 0},     {QStringLiteral("12a"), 0},
                          {QStringLiteral("0x1F"), 0}, {QStringLiteral("99999999999"), 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(LabRequestChoice::requestNumber(request(c.id, {}, {})), c.number)
            << c.id.value_or(QStringLiteral("(absent)")).toStdString();
    }
}

TEST(LabRequestChoice, RemovingByNumberTakesEveryMatchAndKeepsTheOrder) {
    // "5" and "05" both have number 5. The absent id and "?" both have number 0.
    std::vector<labRequestObject> chosen{
        request(QStringLiteral("5"), QStringLiteral("a"), QStringLiteral("R")),
        request(std::nullopt, QStringLiteral("b"), QStringLiteral("R")),
        request(QStringLiteral("05"), QStringLiteral("c"), QStringLiteral("R")),
        request(QStringLiteral("6"), QStringLiteral("d"), QStringLiteral("R")),
        request(QStringLiteral("?"), QStringLiteral("e"), QStringLiteral("R"))};
    // This takes "a" and "c" (both number 5) and leaves "b", "d" and "e" in their first order.
    LabRequestChoice::removeNumber(chosen, 5);
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].requestName, QStringLiteral("b"));
    EXPECT_EQ(chosen[1].requestName, QStringLiteral("d"));
    // Number 0 matches both the absent id ("b") and the unparsable "?" ("e"), so only "d" is left.
    LabRequestChoice::removeNumber(chosen, 0);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].requestName, QStringLiteral("d"));
}

TEST(LabRequestChoice, RemoveFirstTakesOneEqualEntryAndRegionTakesPartInEquality) {
    const labRequestObject knee =
        request(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("Knee"));
    const labRequestObject hip =
        request(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("Hip"));
    // knee and hip share id and name and differ only in region name. The list holds knee twice,
    // with hip between.
    std::vector<labRequestObject> chosen{knee, hip, knee};
    // Only the first knee goes. hip and the second knee stay, in order.
    EXPECT_TRUE(LabRequestChoice::removeFirst(chosen, knee));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], hip);
    EXPECT_EQ(chosen[1], knee);
    std::vector<labRequestObject> none;
    EXPECT_FALSE(LabRequestChoice::removeFirst(none, knee));
}

TEST(ExerciseChoice, BannerPagingTargets) {
    struct Case {
        int current;
        int step;
        std::optional<int> count;
        int target;
    };
    // Stepping forward past the last banner wraps to 0, as in 2+1 with count 3. Stepping back from
    // 0 stays at 0 and does not wrap to 2. With count 1 every step gives 0. With no count, +1 from
    // 0 gives 1 because there is no end to wrap at.
    const Case cases[] = {{0, -1, 3, 0},
                          {0, 1, 3, 1},
                          {1, 1, 3, 2},
                          {2, 1, 3, 0},
                          {2, -1, 3, 1},
                          {0, 1, 1, 0},
                          {0, -1, std::nullopt, 0},
                          {0, 1, std::nullopt, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(ExerciseChoice::bannerTarget(c.current, c.step, c.count), c.target)
            << c.current << " by " << c.step;
    }
}

TEST(ExerciseChoice, SearchSkipsUnnamedExercisesAndKeepsCatalogueOrder) {
    const std::vector<exerciseObjectRef> catalogue{
        exercise(1, QStringLiteral("Leg Raise")), exercise(2, std::nullopt),
        exercise(3, QStringLiteral("Arm Stretch")), exercise(4, QStringLiteral("Forearm Curl"))};
    // Result indices are catalogue positions, and the unnamed exercise still holds position 1.
    const TextSearchIndex names = ExerciseChoice::nameIndex(catalogue);
    // Matching is case-insensitive and inside the name: "aRm" finds "Arm Stretch" (2) and "Forearm
    // Curl" (3).
    EXPECT_EQ(names.find(QStringLiteral("aRm")), (std::vector<int>{2, 3}));
    // An empty query returns every position, including the unnamed one.
    EXPECT_EQ(names.find(QString()), (std::vector<int>{0, 1, 2, 3}));
    // "e" finds positions 0, 2 and 3 but never the unnamed 1.
    EXPECT_EQ(names.find(QStringLiteral("e")), (std::vector<int>{0, 2, 3}));
}

TEST(TherapyPlanRecords, StoredPlanComesBackAsTheCatalogueRecords) {
    const std::vector<labRequestObject> labCatalogue{
        request(QStringLiteral("101"), QStringLiteral("X-Ray Knee"), QStringLiteral("Knee")),
        request(QStringLiteral("201"), QStringLiteral("CBC"), QStringLiteral("Blood"))};
    // The chosen list is in the reverse of catalogue order, to show that the stored order is kept.
    const std::vector<labRequestObject> chosen{labCatalogue[1], labCatalogue[0]};
    const Value stored = TherapyPlanRecords::labRequestsValue(chosen);
    ASSERT_TRUE(stored.arrayOfMaps());
    const Value::Map &first = *stored.array()->at(0).map();
    EXPECT_EQ(stringIn(first, QLatin1String("request_id")), QStringLiteral("201"));
    EXPECT_EQ(stringIn(first, QLatin1String("request_name")), QStringLiteral("CBC"));
    EXPECT_EQ(stringIn(first, QLatin1String("region_name")), QStringLiteral("Blood"));
    // Back as the catalogue's own records (region id included), in the stored order.
    EXPECT_EQ(TherapyPlanRecords::labRequestsFrom(stored, labCatalogue), chosen);
    // A test no longer in the catalogue is still shown as stored.
    const std::vector<labRequestObject> orphan = TherapyPlanRecords::labRequestsFrom(stored, {});
    ASSERT_EQ(orphan.size(), 2u);
    EXPECT_EQ(orphan[0].requestName, QStringLiteral("CBC"));
    // The region id is not among the stored fields, so a record rebuilt from storage alone has
    // none.
    EXPECT_FALSE(orphan[0].regionId);

    const std::vector<exerciseObjectRef> catalogue{exercise(1, QStringLiteral("Arm Stretch")),
                                                   exercise(2, QStringLiteral("Leg Raise"))};
    const Value plan = TherapyPlanRecords::exercisePlanValue({catalogue[1], catalogue[0]});
    // The exercise id is stored as an integer under "exercise_id", and the first entry is the
    // first chosen (id 2).
    EXPECT_EQ(integerIn(*plan.array()->at(0).map(), QLatin1String("exercise_id")), 2);
    const std::vector<exerciseObjectRef> back =
        TherapyPlanRecords::exercisePlanFrom(plan, catalogue);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], catalogue[1]) << "the same shared instance";
    EXPECT_EQ(back[1], catalogue[0]);
    // Not a list, or entries that are not maps: nothing.
    EXPECT_TRUE(
        TherapyPlanRecords::exercisePlanFrom(Value(QStringLiteral("x")), catalogue).empty());
    EXPECT_TRUE(TherapyPlanRecords::labRequestsFrom(Value(Value::Array{Value(1)}), {}).empty());
}
