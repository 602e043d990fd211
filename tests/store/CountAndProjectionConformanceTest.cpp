// Counts from the field index and projected reads, on every backend: the counts agree with
// the documents, follow other clients' writes, and a projection returns exactly the chosen
// fields with their exact values.

#include "StoreConformanceFixture.h"
#include "support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vendara;
using namespace vendara::test;

namespace {

// Owns a count listener and keeps what it was told.
class CountRecorder : public QObject {
public:
    // Each callback call adds to exactly one of these two lists.
    std::vector<std::vector<qint64>> counts;
    std::vector<StoreError> errors;

    DocumentStore::CountCallback callback() {
        // Assumes each call carries either counts or an error. Errors are copied, so they outlive
        // the call.
        return [this](const std::vector<qint64> *told, const StoreError *error) {
            if (told) {
                counts.push_back(*told);
            } else {
                errors.push_back(*error);
            }
        };
    }
};

class CountConformance : public StoreConformance {
protected:
    // Returns nothing on error, and copies the error into *error when the caller asked for it.
    std::optional<std::vector<qint64>> count(const CountQuery &query, StoreError *error = nullptr) {
        std::optional<std::vector<qint64>> result;
        bool done = false;
        store->getCounts(query, [&](const std::vector<qint64> *counts, const StoreError *e) {
            if (counts) {
                result = *counts;
            } else if (error) {
                *error = *e;
            }
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }
    // n bounds give n-1 ranges over appointment_date in the appointments collection.
    CountQuery byDate(std::vector<Value> bounds) const {
        return store->countQuery(store->collection("appointments"), "appointment_date",
                                 std::move(bounds));
    }
};

using Counts = std::vector<qint64>;

TEST_P(CountConformance, CountsEachRangeFromItsLowerBoundUpToItsUpperAndNothingElse) {
    put("appointments", "early", {{"appointment_date", at(7, 59)}});
    put("appointments", "onBound", {{"appointment_date", at(8)}});
    put("appointments", "morning", {{"appointment_date", at(9, 30)}, {"status", 2}});
    put("appointments", "lastMicro",
        {{"appointment_date", Timestamp{at(10).micros - 1}}, {"status", 3}});
    put("appointments", "upperBound", {{"appointment_date", at(12)}});
    put("appointments", "afternoon", {{"appointment_date", at(11)}, {"status", 3}});
    // Not timestamps, or not there, or another collection: never counted.
    put("appointments", "asText", {{"appointment_date", "2026-12-13T09:00"}});
    put("appointments", "noDate", {{"status", 1}});
    put("visits", "elsewhere", {{"appointment_date", at(9)}});

    // The ranges are half-open. With bounds 8, 10, 11 and 12, [8,10) holds onBound, morning and
    // lastMicro, which is 3. [10,11) holds nothing. [11,12) holds afternoon alone. early (7:59)
    // and upperBound (12:00) are outside.
    EXPECT_EQ(count(byDate({at(8), at(10), at(11), at(12)})), (Counts{3, 0, 1}));
    // Across the whole day there are the six timestamp documents. asText, noDate and elsewhere
    // stay uncounted.
    EXPECT_EQ(count(byDate({at(0), at(24)})), (Counts{6}));
    EXPECT_EQ(count(byDate({at(13), at(14)})), (Counts{0}));

    // Integers and short texts count exactly too.
    EXPECT_EQ(count(store->countQuery(store->collection("appointments"), "status", {1, 2, 3, 4})),
              (Counts{1, 1, 2}));
    put("visits", "a", {{"name", "Asha"}});
    put("visits", "b", {{"name", "Mira"}});
    put("visits", "c", {{"name", "Zoe"}});
    put("visits", "d", {{"name", "M"}});
    // [A,M) holds Asha. [M,Z) holds Mira and "M", because a lower bound is included. Zoe equals
    // the upper bound, so it is left out.
    EXPECT_EQ(count(store->countQuery(store->collection("visits"), "name", {"A", "M", "Z"})),
              (Counts{1, 2}));
}

TEST_P(CountConformance, BoundsNoBackendCountsExactlyAreRefused) {
    const std::vector<std::vector<Value>> refused = {
        {at(8)},                              // one bound: no range
        {at(10), at(8)},                      // descending
        {at(8), at(8)},                       // empty range
        {at(8), 9},                           // two types
        {1.5, 2.5},                           // doubles
        {0, qint64(1) << 60},                 // beyond exact doubles
        {"a", QString(80, QLatin1Char('z'))}, // past the index's text prefix
        {Value(), Value()},                   // nulls
    };
    for (const auto &bounds : refused) {
        SCOPED_TRACE(::testing::PrintToString(bounds));
        StoreError error;
        // Each bad bounds list must fail twice: as a one-shot count with InvalidArgument, and as a
        // live count that reports an error and never any counts.
        EXPECT_FALSE(count(byDate(bounds), &error));
        EXPECT_EQ(error.code, StoreError::Code::InvalidArgument);
        // A new recorder on each pass keeps the errors and counts of one listener apart from the
        // next.
        CountRecorder recorder;
        store->listenCounts(&recorder, byDate(bounds), recorder.callback());
        ASSERT_TRUE(waitUntil([&] { return !recorder.errors.empty(); }));
        EXPECT_TRUE(recorder.counts.empty());
    }
}

TEST_P(CountConformance, ALiveCountFollowsAnotherClientsWritesAndStopsWhenRemoved) {
    put("appointments", "a", {{"appointment_date", at(9)}});
    CountRecorder recorder;
    // Ranges [8,10) and [10,12) hold a at 9 and nothing, so the first call is {1, 0}.
    ListenerRegistration registration =
        store->listenCounts(&recorder, byDate({at(8), at(10), at(12)}), recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.counts.size() == 1; }));
    EXPECT_EQ(recorder.counts[0], (Counts{1, 0}));

    std::unique_ptr<DocumentStore> other = backend->open();
    ASSERT_TRUE(other);
    // Replace mode makes the given fields the whole document, so the last write of a drops its
    // notes.
    auto write = [&](DocumentStore &through, const QString &id, const Value::Map &fields) {
        WriteResult result;
        through.set(through.document("appointments", id), fields, DocumentStore::SetMode::Replace,
                    result.completion());
        ASSERT_TRUE(result.wait());
        ASSERT_FALSE(result.error);
    };
    write(*other, "b", {{"appointment_date", at(11)}});
    ASSERT_TRUE(waitUntil([&] { return recorder.counts.size() == 2; }, 3000));
    EXPECT_EQ(recorder.counts[1], (Counts{1, 1}));

    // A change that moves no count tells nothing; the next one that does is the next call.
    write(*other, "a", {{"appointment_date", at(9, 15)}, {"notes", "moved a little"}});
    write(*other, "late", {{"appointment_date", at(20)}});
    write(*other, "a", {{"appointment_date", at(10, 30)}});
    ASSERT_TRUE(waitUntil([&] { return recorder.counts.size() == 3; }, 3000));
    // Moving a to 9:15 stays in the first range, and late at 20:00 is outside both, so neither
    // makes a call. Moving a to 10:30 gives {0, 2}.
    EXPECT_EQ(recorder.counts[2], (Counts{0, 2}));
    WriteResult removed;
    other->remove(other->document("appointments", "b"), removed.completion());
    ASSERT_TRUE(removed.wait());
    ASSERT_TRUE(waitUntil([&] { return recorder.counts.size() == 4; }, 3000));
    // Removing b (at 11:00) drops the second range to 1.
    EXPECT_EQ(recorder.counts[3], (Counts{0, 1}));

    registration.remove();
    // Once the registration is removed, this write would change the first range, but no call may
    // follow.
    write(*store, "c", {{"appointment_date", at(8, 5)}});
    // Waits a while so that any late call would show up before the count of calls is checked.
    settle(400);
    EXPECT_EQ(recorder.counts.size(), 4u);
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_P(CountConformance, AProjectionReturnsExactlyTheChosenFieldsWithTheirExactValues) {
    const Value::Map whole = {
        {"appointment_date", at(9)},
        {"name", "Ärzte ✓"},
        {"age", 41},
        {"fee", 41.0},
        {"ratio", std::numeric_limits<double>::quiet_NaN()},
        {"flag", true},
        {"nothing", Value()},
        {"photo", Value::bytes(QByteArray("\x00\xff", 2))},
        {"diagnosis", Value::Array{Value::Map{{"id", 13}}}},
        {"address", Value::Map{{"city", "Pune"}}},
        {"notes", "left out"},
    };
    put("appointments", "p", whole);
    put("appointments", "q", {{"appointment_date", at(10)}, {"notes", "only"}});
    put("appointments", "outside", {{"appointment_date", at(23)}, {"name", "Late"}});
    Query query =
        store->rangeQuery(store->collection("appointments"), "appointment_date", at(8), at(12));
    // "absent" is asked for but missing from p, so it must not appear. notes is not asked for, and
    // appointment_date is not asked for but still expected.
    query.fields = {"name",    "age",   "fee",       "ratio",   "flag",
                    "nothing", "photo", "diagnosis", "address", "absent"};
    const QuerySnapshot snapshot = read(query);
    ASSERT_EQ(snapshot.documents.size(), 2u);
    // expected is whole without notes, so it keeps appointment_date, the range field.
    Value::Map expected = whole;
    expected.erase("notes");
    const Value::Map &got = snapshot.documents[0].fields();
    // p comes first because results are ordered by appointment_date (9:00 before 10:00).
    ASSERT_EQ(snapshot.documents[0].id(), QStringLiteral("p"));
    EXPECT_EQ(got.size(), expected.size());
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(got.count(name));
        // Types are compared too, so 41 and 41.0 cannot stand in for each other.
        EXPECT_EQ(got.at(name).type(), value.type());
        // NaN never equals itself, so ratio is checked with isnan instead.
        if (name == QLatin1String("ratio")) {
            EXPECT_TRUE(std::isnan(*got.at(name).toDouble()));
        } else {
            EXPECT_EQ(got.at(name), value);
        }
    }
    // The range field always comes along, so that the results keep their order.
    EXPECT_EQ(snapshot.documents[1].fields(), (Value::Map{{"appointment_date", at(10)}}));
}

TEST_P(CountConformance, AProjectedListenerIsToldOnlyOfChangesToItsFields) {
    put("appointments", "p", {{"appointment_date", at(9)}, {"name", "Asha"}, {"notes", "a"}});
    Query query =
        store->rangeQuery(store->collection("appointments"), "appointment_date", at(8), at(12));
    query.fields = {"name"};
    Recorder recorder;
    store->listen(&recorder, query, recorder.callback());
    ASSERT_TRUE(recorder.waitFor(1));
    // The first snapshot holds only the chosen field plus the range field, never notes.
    EXPECT_EQ(recorder.snapshots[0].documents.at(0).fields(),
              (Value::Map{{"appointment_date", at(9)}, {"name", "Asha"}}));

    std::unique_ptr<DocumentStore> other = backend->open();
    ASSERT_TRUE(other);
    auto update = [&](const Value::Map &fields) {
        WriteResult result;
        // Merge mode changes only the given fields and keeps the rest of p.
        other->set(other->document("appointments", "p"), fields, DocumentStore::SetMode::Merge,
                   result.completion());
        ASSERT_TRUE(result.wait());
    };
    update({{"notes", "b"}});
    update({{"name", "Asha Rao"}});
    ASSERT_TRUE(recorder.waitFor(2, 3000));
    // If the notes change had made a call, it would be the second snapshot, and the change text or
    // the name check below would fail.
    ASSERT_EQ(recorder.snapshots.size(), 2u) << "the notes changed nothing shown";
    EXPECT_EQ(changeTexts(recorder.snapshots[1]), QStringList{"modified p 0->0"});
    EXPECT_EQ(*recorder.snapshots[1].documents.at(0).field(QStringLiteral("name")),
              Value("Asha Rao"));
    EXPECT_EQ(recorder.snapshots[1].documents.at(0).field(QStringLiteral("notes")), nullptr);
    // Moving the date outside [8,12) takes p out of the results, which is reported as a removal
    // from index 0.
    update({{"appointment_date", at(13)}});
    ASSERT_TRUE(recorder.waitFor(3, 3000));
    EXPECT_EQ(changeTexts(recorder.snapshots[2]), QStringList{"removed p 0->-1"});
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, CountConformance, ::testing::ValuesIn(testableBackends()),
                         [](const auto &info) { return info.param; });
