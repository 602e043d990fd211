// Batches of writes, on every backend: all or none, in order, one delivery per listener.

#include "StoreConformanceFixture.h"
#include "support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vendara;
using namespace vendara::test;

namespace {

class WriteBatchConformance : public StoreConformance {
protected:
    // Runs a commit to completion and returns its error, so an empty result means success and the
    // tests write `ASSERT_FALSE(commit(...))` for a good commit. A wait that times out is recorded
    // as a test failure, but the error is still returned. The batch is taken by value, so passing
    // a named batch commits a copy of it.
    std::optional<StoreError> commit(WriteBatch batch) {
        WriteResult result;
        store->commit(std::move(batch), result.completion());
        EXPECT_TRUE(result.wait());
        return result.error;
    }

    // This client's day and another client's whole day of appointments, each first delivered.
    bool listenInBoth(DocumentStore &other, Recorder &here, Recorder &there) {
        // Both listeners must have had their first delivery before a write. Callers then count
        // that first delivery as snapshot 0 and expect the write's delivery to be number 2.
        store->listen(&here, dayQuery(), here.callback());
        // The other client's query spans hours 0 to 24 on the appointment date, so every
        // appointment the tests write falls inside it.
        other.listen(&there,
                     other.rangeQuery(other.collection(QStringLiteral("appointments")),
                                      QStringLiteral("appointment_date"), at(0), at(24)),
                     there.callback());
        // Returns true only when each client has delivered its first snapshot.
        return here.waitFor(1) && there.waitFor(1);
    }

    // Every document of the collections the tests use, as exact text.
    QStringList everything() {
        QStringList lines;
        // Each line holds the collection, the id and the full data text. Comparing two of these
        // lists therefore catches any added, removed or changed document in either collection.
        for (const char *collection : {"appointments", "diagnosis"}) {
            for (const auto &d :
                 read(store->collectionQuery(store->collection(collection))).documents) {
                lines << QStringLiteral("%1/%2 %3")
                             .arg(QLatin1String(collection), d.id(), d.data().debugText());
            }
        }
        return lines;
    }
};

TEST_P(WriteBatchConformance, EveryKindOfWriteLandsInOrderAndListenersSeeOneDelivery) {
    // Before the batch the day query holds p1, p2 and p3 at hours 9, 10 and 11, in positions 0, 1
    // and 2.
    put("appointments", "p1", {{"appointment_date", at(9)}, {"appointment_status", 1}});
    put("appointments", "p2", {{"appointment_date", at(10)}, {"notes", "old"}});
    put("appointments", "p3", {{"appointment_date", at(11)}});
    put("diagnosis", "diagnosis_count", {{"count", 7}});

    Recorder day, counter;
    store->listen(&day, dayQuery(), day.callback());
    store->listen(&counter, store->collection(QStringLiteral("diagnosis")), counter.callback());
    // The first deliveries are awaited now, so that snapshot 1 can only come from the batch.
    ASSERT_TRUE(day.waitFor(1));
    ASSERT_TRUE(counter.waitFor(1));

    WriteBatch batch;
    // Mixes every kind of write. The merge of p2 must keep its old notes, and removing
    // "never-there" must not fail the batch. The updateIf moves count from 7 to 8 only because 7
    // is what is stored.
    batch.set(store->document("appointments", "p0"), {{"appointment_date", at(8)}})
        .update(store->document("appointments", "p1"), {{"appointment_status", 2}})
        .set(store->document("appointments", "p2"), {{"case_category", 3}}, SetMode::Merge)
        .remove(store->document("appointments", "p3"))
        .remove(store->document("appointments", "never-there"))
        .updateIf(store->document("diagnosis", "diagnosis_count"), {{"count", 7}}, {{"count", 8}});
    // The store chooses the id of an added document; the returned reference is the only way to
    // read it back later.
    const DocumentRef added = batch.add(store->collection(QStringLiteral("diagnosis")),
                                        {{"region_name", "Knee"}, {"diagnosis", Value::Array{}}});
    // A later write sees what an earlier one of the same batch did.
    batch.create(store->document("appointments", "p4"), {{"appointment_date", at(13)}})
        .update(store->document("appointments", "p4"), {{"notes", arrayUnion({"first"})}})
        .update(store->document("appointments", "p1"), {{"notes", "after status"}});
    ASSERT_FALSE(commit(batch));

    // Waiting for delivery 2 and then settling for 300 ms gives any extra delivery time to arrive
    // before the counts are checked.
    ASSERT_TRUE(day.waitFor(2));
    ASSERT_TRUE(counter.waitFor(2));
    settle(300);
    ASSERT_EQ(day.snapshots.size(), 2u) << "the batch reaches a listener in one delivery";
    ASSERT_EQ(counter.snapshots.size(), 2u);
    QStringList changes = changeTexts(day.snapshots[1]);
    // Sorted because the test does not fix the order of changes within one delivery.
    changes.sort();
    // The indices fit changes applied one after another. p3 leaves position 2, and p0 enters at 0,
    // which puts p1 and p2 at 1 and 2. p4 at hour 13 then enters at 3. A value of -1 means the
    // document is not in the result.
    EXPECT_EQ(changes, QStringList({"added p0 -1->0", "added p4 -1->3", "modified p1 1->1",
                                    "modified p2 2->2", "removed p3 2->-1"}));
    EXPECT_EQ(day.ids(1), QStringList({"p0", "p1", "p2", "p4"}));
    // One change for the modified counter and one for the added document.
    EXPECT_EQ(counter.snapshots[1].changes.size(), 2u);

    EXPECT_EQ(*get("appointments", "p1")->field("appointment_status"), Value(2));
    // The second update of p1 in the batch lands after the first, so both of its fields are
    // present.
    EXPECT_EQ(*get("appointments", "p1")->field("notes"), Value("after status"));
    EXPECT_EQ(*get("appointments", "p2")->field("notes"), Value("old"));
    EXPECT_EQ(*get("appointments", "p2")->field("case_category"), Value(3));
    EXPECT_FALSE(get("appointments", "p3")->exists());
    // The arrayUnion applies to p4, which the same batch created just before.
    EXPECT_EQ(*get("appointments", "p4")->field("notes"), Value(Value::Array{"first"}));
    EXPECT_EQ(*get("diagnosis", "diagnosis_count")->field("count"), Value(8));
    EXPECT_EQ(*get("diagnosis", added.id)->field("region_name"), Value("Knee"));
}

TEST_P(WriteBatchConformance, ABatchWithAFailingWriteLeavesNothingAndTellsNoListener) {
    put("appointments", "p1", {{"appointment_date", at(9)}, {"notes", "kept"}});
    put("appointments", "doomed", {{"appointment_date", at(11)}});
    put("diagnosis", "diagnosis_count", {{"count", 7}});
    // Starts as one empty array, and each pass wraps it once more. After the loop it is
    // MaxFieldNesting + 1 arrays deep.
    Value deep = Value::Array{};
    for (int i = 0; i < MaxFieldNesting; ++i) {
        deep = Value::Array{deep};
    }
    // Each case appends one failing write to an otherwise valid batch and names the error code it
    // must produce.
    struct Case {
        const char *what;
        std::function<void(WriteBatch &)> last;
        StoreError::Code code;
    } cases[] = {
        {"update of a missing document",
         [&](WriteBatch &b) {
             b.update(store->document("appointments", "gone"), {{"n", 1}});
         },
         StoreError::Code::NotFound},
        {"create over an existing document",
         [&](WriteBatch &b) {
             b.create(store->document("appointments", "p1"), {{"n", 1}});
         },
         StoreError::Code::AlreadyExists},
        {"condition no longer holds",
         [&](WriteBatch &b) {
             // The condition expects 6, but the stored count is 7.
             b.updateIf(store->document("diagnosis", "diagnosis_count"), {{"count", 6}},
                        {{"count", 7}});
         },
         StoreError::Code::FailedPrecondition},
        {"create of a document an earlier write of the batch made",
         [&](WriteBatch &b) {
             // new1 is one of the 50 documents set earlier in this batch. The create must see it
             // as existing even though nothing has been committed yet.
             b.create(store->document("appointments", "new1"), {{"n", 2}});
         },
         StoreError::Code::AlreadyExists},
        {"bad identifier",
         [&](WriteBatch &b) {
             // The identifier contains a slash.
             b.set(store->document("appointments", "a/b"), {{"n", 1}});
         },
         StoreError::Code::InvalidArgument},
        {"field nested too deep",
         [&](WriteBatch &b) {
             // The value built above, one array level past MaxFieldNesting.
             b.set(store->document("appointments", "deep"), {{"x", deep}});
         },
         StoreError::Code::InvalidArgument},
    };
    // Taken once. Because every case must leave the data unchanged, each case also starts from the
    // same data.
    const QStringList before = everything();
    Recorder day;
    store->listen(&day, dayQuery(), day.callback());
    ASSERT_TRUE(day.waitFor(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBatch batch;
        // The valid writes come first, so a failure at the end must roll back everything already
        // applied in the batch, including new1 for the fourth case.
        for (int i = 0; i < 50; ++i) {
            batch.set(store->document("appointments", QStringLiteral("new%1").arg(i)),
                      {{"appointment_date", at(10)}, {"n", i}});
        }
        // These writes touch existing documents and a generated id, so a partial commit would show
        // up in everything().
        batch.update(store->document("appointments", "p1"), {{"notes", "changed"}})
            .remove(store->document("appointments", "doomed"))
            .add(store->collection(QStringLiteral("diagnosis")), {{"region_name", "Hip"}});
        c.last(batch);
        const auto error = commit(batch);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code) << error->description.toStdString();
        EXPECT_EQ(everything(), before);
    }
    settle(300);
    // Only the first delivery. No failed batch may reach a listener.
    EXPECT_EQ(day.snapshots.size(), 1u);
}

TEST_P(WriteBatchConformance, AnEmptyBatchCompletesAndABatchOfOneIsASingleWrite) {
    // An empty batch still completes, and without an error.
    EXPECT_FALSE(commit(WriteBatch()));
    WriteBatch one;
    one.set(store->document("appointments", "p1"), {{"n", 1}});
    EXPECT_FALSE(commit(one));
    EXPECT_EQ(*get("appointments", "p1")->field("n"), Value(1));
    // A batch is a value: the same one committed again is the same writes again.
    WriteBatch twice;
    // arrayUnion adds "x" only if it is absent. Committing the same batch twice therefore leaves
    // one "x", which shows the second commit still carried the update.
    twice.update(store->document("appointments", "p1"), {{"tags", arrayUnion({"x"})}});
    EXPECT_FALSE(commit(twice));
    EXPECT_FALSE(commit(twice));
    EXPECT_EQ(*get("appointments", "p1")->field("tags"), Value(Value::Array{"x"}));
}

// More documents than the changes a store keeps for clients that look now and then: this
// client's listener and another client's still see the whole batch, in one delivery each.
TEST_P(WriteBatchConformance, ABatchLargerThanTheKeptChangesReachesEveryClientOnce) {
    // "old" is at hour 8 and sorts before every batch document, which sit in hour 9.
    put("appointments", "old", {{"appointment_date", at(8)}, {"n", 0}});
    std::unique_ptr<DocumentStore> other = backend->open();
    // A second client opened on the same backend must exist for the cross-client check.
    ASSERT_TRUE(other);
    Recorder here, there;
    ASSERT_TRUE(listenInBoth(*other, here, there));

    constexpr int Documents = 10001;
    WriteBatch batch;
    // Ids are padded to five digits (b00000 … b10000), and minutes i % 60 keep every document
    // inside hour 9.
    for (int i = 0; i < Documents; ++i) {
        batch.set(store->document("appointments", QStringLiteral("b%1").arg(i, 5, 10, QChar('0'))),
                  {{"appointment_date", at(9, i % 60)}, {"n", i}});
    }
    // Placed after the sets, so it is the last write of the batch.
    batch.update(store->document("appointments", "old"), {{"n", -1}});
    ASSERT_FALSE(commit(std::move(batch)));

    // Long timeouts allow for writing and delivering 10001 documents.
    ASSERT_TRUE(here.waitFor(2, 30000));
    ASSERT_TRUE(there.waitFor(2, 30000));
    settle(1500);
    for (const Recorder *recorder : {&here, &there}) {
        ASSERT_EQ(recorder->snapshots.size(), 2u) << "one delivery for the batch";
        const QuerySnapshot &last = recorder->snapshots.back();
        // The 10001 batch documents plus "old". The change count is the same: 10001 additions and
        // one modification.
        EXPECT_EQ(last.documents.size(), size_t(Documents) + 1);
        EXPECT_EQ(last.changes.size(), size_t(Documents) + 1);
        // Still first, because hour 8 sorts before hour 9, and it carries the batch's update.
        EXPECT_EQ(recorder->ids(1).front(), QStringLiteral("old"));
        EXPECT_EQ(*last.documents.front().field("n"), Value(-1));
        const auto lastWritten = std::find_if(
            last.documents.begin(), last.documents.end(),
            [](const DocumentSnapshot &d) { return d.id() == QStringLiteral("b10000"); });
        ASSERT_NE(lastWritten, last.documents.end());
        EXPECT_EQ(*lastWritten->field("n"), Value(Documents - 1));
    }
    // Later single writes are followed one by one again.
    put("appointments", "after", {{"appointment_date", at(23)}, {"n", 1}});
    ASSERT_TRUE(here.waitFor(3));
    ASSERT_TRUE(there.waitFor(3, 10000));
    EXPECT_EQ(there.snapshots[2].changes.size(), 1u);
    // The batch documents plus "old" and "after".
    EXPECT_EQ(there.snapshots[2].documents.size(), size_t(Documents) + 2);
}

// A write made in parts while the store already writes the first: one transaction, one
// delivery per listener, here and in another client, however many parts and documents.
TEST_P(WriteBatchConformance, AWriteInPartsLandsWholeInOneDelivery) {
    put("appointments", "old", {{"appointment_date", at(8)}, {"n", 0}});
    std::unique_ptr<DocumentStore> other = backend->open();
    ASSERT_TRUE(other);
    // Small parts, and parts that pass the number of changes a store keeps between them.
    for (const std::vector<int> &sizes : {std::vector<int>{10, 10, 10}, {6000, 6000}}) {
        SCOPED_TRACE(sizes.front());
        Recorder here, there;
        ASSERT_TRUE(listenInBoth(*other, here, there));
        // Counts what the day query already holds, including documents left by the previous run.
        const size_t before = here.snapshots[0].documents.size();

        auto parts = std::make_shared<WriteBatchParts>();
        WriteResult result;
        // The commit starts before any part exists, so parts arrive while the store is already
        // writing.
        store->commitParts(parts, result.completion());
        int written = 0;
        for (const int size : sizes) {
            WriteBatch part;
            for (int i = 0; i < size; ++i, ++written) {
                // Ids carry the run's first size, so the two runs never write the same document.
                part.set(store->document("appointments", QStringLiteral("s%1-%2")
                                                             .arg(sizes.front())
                                                             .arg(written, 5, 10, QChar('0'))),
                         {{"appointment_date", at(9, written % 60)}, {"n", written}});
            }
            // add returns true when the store accepts the part.
            ASSERT_TRUE(parts->add(std::move(part)));
        }
        // A later part sees what an earlier one wrote, and a later write of a part what an
        // earlier one of the same part did.
        const DocumentRef twice =
            store->document("appointments", QStringLiteral("t%1").arg(sizes.front()));
        // Updates the first document of the first part, then sets and updates "twice". Neither
        // adds a second change for a document already written in this transaction.
        ASSERT_TRUE(parts->add(
            std::move(WriteBatch()
                          .update(store->document("appointments",
                                                  QStringLiteral("s%1-00000").arg(sizes.front())),
                                  {{"n", -1}})
                          .set(twice, {{"appointment_date", at(7)}, {"n", 1}})
                          .update(twice, {{"n", 2}}))));
        // Counts "twice". The update of s…-00000 adds no document and, per the later check, no
        // extra change.
        ++written;
        // After finish no more parts may be added; only then does the completion arrive.
        parts->finish();
        ASSERT_TRUE(result.wait());
        ASSERT_FALSE(result.error) << result.error->description.toStdString();

        ASSERT_TRUE(here.waitFor(2, 30000));
        ASSERT_TRUE(there.waitFor(2, 30000));
        settle(1000);
        for (const Recorder *recorder : {&here, &there}) {
            ASSERT_EQ(recorder->snapshots.size(), 2u) << "one delivery for all the parts";
            EXPECT_EQ(recorder->snapshots[1].documents.size(), before + size_t(written));
            EXPECT_EQ(recorder->snapshots[1].changes.size(), size_t(written));
        }
        EXPECT_EQ(*get("appointments", QStringLiteral("s%1-00000").arg(sizes.front()))->field("n"),
                  Value(-1));
        EXPECT_EQ(*get("appointments", twice.id)->field("n"), Value(2));
        // Single writes after it are followed one by one again.
        put("appointments", "old", {{"appointment_date", at(8)}, {"n", sizes.front()}});
        ASSERT_TRUE(here.waitFor(3));
        ASSERT_TRUE(there.waitFor(3, 10000));
        EXPECT_EQ(there.snapshots[2].changes.size(), 1u);
    }
}

TEST_P(WriteBatchConformance, AWriteInPartsThatFailsOrIsAbandonedLeavesNothing) {
    put("appointments", "p1", {{"appointment_date", at(9)}, {"notes", "kept"}});
    struct Case {
        const char *what;
        std::function<void(WriteBatchParts &)> end;
        std::optional<StoreError::Code> code;
    } cases[] = {
        {"abandoned by its maker", [](WriteBatchParts &p) { p.abandon(QStringLiteral("bad")); },
         StoreError::Code::FailedPrecondition},
        {"a part the store refuses",
         [&](WriteBatchParts &p) {
             // The refused part is reported by add returning false; finishing afterwards must
             // still end the whole write with an error.
             EXPECT_FALSE(p.add(
                 std::move(WriteBatch().set(store->document("appointments", "a/b"), {{"n", 1}}))));
             p.finish();
         },
         StoreError::Code::InvalidArgument},
        {"a last part that fails",
         [&](WriteBatchParts &p) {
             // The add result is not checked here; the missing document must fail the completion.
             p.add(std::move(
                 WriteBatch().update(store->document("appointments", "gone"), {{"n", 1}})));
             p.finish();
         },
         StoreError::Code::NotFound},
    };
    const QStringList before = everything();
    Recorder day;
    store->listen(&day, dayQuery(), day.callback());
    ASSERT_TRUE(day.waitFor(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = std::make_shared<WriteBatchParts>();
        WriteResult result;
        store->commitParts(parts, result.completion());
        // Three accepted parts of 100 new documents, each also updating p1. All must vanish when
        // the write fails.
        for (int p = 0; p < 3; ++p) {
            WriteBatch part;
            for (int i = 0; i < 100; ++i) {
                part.set(store->document("appointments", QStringLiteral("new%1-%2").arg(p).arg(i)),
                         {{"appointment_date", at(10)}, {"n", i}});
            }
            part.update(store->document("appointments", "p1"), {{"notes", "changed"}});
            ASSERT_TRUE(parts->add(std::move(part)));
        }
        c.end(*parts);
        ASSERT_TRUE(result.wait());
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, *c.code) << result.error->description.toStdString();
        EXPECT_EQ(everything(), before);
    }
    settle(300);
    // Neither a failed nor an abandoned write may reach the listener.
    EXPECT_EQ(day.snapshots.size(), 1u);
}

} // namespace

// Each test runs once per testable backend, and the backend's parameter string becomes the test
// name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, WriteBatchConformance, ::testing::ValuesIn(testableBackends()),
                         [](const auto &info) { return info.param; });
