// The outbox's parts without a server: the file keeps changes exactly and in order across a
// restart, and the overlay shows pending changes with the right differences.

#include "support/TestSupport.h"
#include "support/ValuePrinter.h"

#include "store/offline/OutboxFile.h"
#include "store/offline/PendingOverlay.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

Value nested(int depth) {
    Value value(qint64(7));
    for (int i = 0; i < depth; ++i) {
        value = Value(Value::Array{value});
    }
    return value;
}

} // namespace

TEST(OutboxFile, KeepsEveryKindOfChangeExactlyAndInOrderAcrossAReopen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("outbox.sqlite");
    const DocumentRef ref{"appointments", "a1"};
    std::vector<WriteBatch> batches(6);
    batches[0].set(ref, {{"n", qint64(1)}, {"x", 41.0}, {"deep", nested(MaxFieldNesting)}});
    batches[1].set(ref, {{"notes", "ü \"quoted\""}}, SetMode::Merge);
    batches[2].create(
        {"diagnosis", "r1"},
        {{"when", Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC))}});
    batches[3].update(ref, {{"favourite_drugs", arrayUnion({qint64(3), nested(63)})},
                            {"gone", arrayRemove({"a"})},
                            {"bytes", Value::bytes(QByteArray("\0\1", 2))}});
    batches[4].updateIf({"diagnosis", "diagnosis_count"}, {{"count", qint64(41)}},
                        {{"count", qint64(43)}});
    batches[5].remove(ref).set({"doctors", "d"}, {{"a", nullptr}});
    std::vector<qint64> sequences;
    {
        QString error;
        auto file = OutboxFile::open(path, &error);
        ASSERT_TRUE(file) << error.toStdString();
        // A second program on the same data folder would send the same changes.
        QString busy;
        EXPECT_FALSE(OutboxFile::open(path, &busy));
        EXPECT_FALSE(busy.isEmpty());
        for (size_t i = 0; i < batches.size(); ++i) {
            auto entry = file->append(QStringLiteral("key%1").arg(i), batches[i],
                                      QStringLiteral("doctor%1").arg(i), &error);
            ASSERT_TRUE(entry) << error.toStdString();
            sequences.push_back(entry->sequence);
        }
        ASSERT_TRUE(file->remove(sequences[1]));
    }
    QString error;
    auto file = OutboxFile::open(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    int unreadable = -1;
    const std::vector<OutboxEntry> entries = file->entries(&unreadable);
    EXPECT_EQ(unreadable, 0);
    ASSERT_EQ(entries.size(), 5u);
    size_t kept = 0;
    for (size_t i = 0; i < batches.size(); ++i) {
        if (i == 1) {
            continue;
        }
        SCOPED_TRACE(i);
        const OutboxEntry &entry = entries[kept++];
        EXPECT_EQ(entry.sequence, sequences[i]);
        EXPECT_EQ(entry.key, QStringLiteral("key%1").arg(i));
        EXPECT_EQ(entry.actor, QStringLiteral("doctor%1").arg(i));
        ASSERT_EQ(entry.batch.size(), batches[i].size());
        for (size_t op = 0; op < entry.batch.size(); ++op) {
            const auto &got = entry.batch.operations()[op];
            const auto &want = batches[i].operations()[op];
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.ref, want.ref);
            EXPECT_EQ(Value(got.fields), Value(want.fields));
            EXPECT_EQ(Value(got.expected), Value(want.expected));
            ASSERT_EQ(got.updates.size(), want.updates.size());
            for (const auto &[name, update] : want.updates) {
                const FieldUpdate &back = got.updates.at(name);
                EXPECT_EQ(back.kind, update.kind);
                EXPECT_EQ(back.value, update.value);
                EXPECT_EQ(Value(back.elements), Value(update.elements));
            }
        }
    }
    EXPECT_TRUE(entries[3].isConditional());
    EXPECT_FALSE(entries[0].isConditional());
}

namespace {

DocumentSnapshot doc(const QString &id, Value::Map fields) {
    return DocumentSnapshot(id, Value(std::move(fields)));
}

// The appointments with a slot from 0 to 100.
Query slotRange() {
    Query day;
    day.kind = Query::Kind::Range;
    day.collection = "appointments";
    day.field = "slot";
    day.lower = qint64(0);
    day.upper = qint64(100);
    return day;
}

QuerySnapshot storeResults(std::vector<DocumentSnapshot> documents) {
    QuerySnapshot snapshot;
    snapshot.documents = std::move(documents);
    for (size_t i = 0; i < snapshot.documents.size(); ++i) {
        snapshot.changes.push_back({DocumentChange::Added, snapshot.documents[i], -1, int(i)});
    }
    return snapshot;
}

} // namespace

TEST(PendingOverlay, ShowsPendingChangesOverTheStoresResultsAndStepsBackWhenTheyAreIn) {
    PendingOverlay overlay;
    const Query day = slotRange();
    overlay.addListener(1, day);

    // Nothing pending: the store's snapshot passes through as it is.
    const QuerySnapshot first =
        storeResults({doc("a", {{"slot", qint64(1)}}), doc("b", {{"slot", qint64(2)}})});
    auto shown = overlay.storeSnapshot(1, first, {});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->documents, first.documents);
    EXPECT_FALSE(shown->hasPendingWrites);

    // Offline: a note on b, a new appointment c, a removal of a, and an update of a
    // document the tablet has never seen (it cannot be shown).
    WriteBatch note, added, removed, unknown;
    note.update({"appointments", "b"}, {{"notes", "call back"}});
    added.set({"appointments", "c"}, {{"slot", qint64(0)}});
    removed.remove({"appointments", "a"});
    unknown.update({"appointments", "zz"}, {{"slot", qint64(5)}});
    const PendingOverlay::Pending pending{&note, &added, &removed, &unknown};
    auto deliveries = overlay.pendingChanged(pending);
    ASSERT_EQ(deliveries.size(), 1u);
    const QuerySnapshot &offline = deliveries[0].second;
    EXPECT_TRUE(offline.hasPendingWrites);
    ASSERT_EQ(offline.documents.size(), 2u);
    EXPECT_EQ(offline.documents[0].id(), "c");
    EXPECT_TRUE(offline.documents[0].hasPendingWrites());
    EXPECT_EQ(offline.documents[1].id(), "b");
    EXPECT_EQ(*offline.documents[1].field("notes"), Value("call back"));
    EXPECT_TRUE(offline.documents[1].hasPendingWrites());
    // One change per document, indexes into the list as it stood.
    ASSERT_EQ(offline.changes.size(), 3u);
    EXPECT_EQ(offline.changes[0].kind, DocumentChange::Removed);
    EXPECT_EQ(offline.changes[0].oldIndex, 0);

    // The store applies them (another tablet moved b meanwhile): its results carry the
    // changes, and once nothing is pending the flags go.
    const QuerySnapshot applied = storeResults(
        {doc("c", {{"slot", qint64(0)}}), doc("b", {{"slot", qint64(3)}, {"notes", "call back"}})});
    shown = overlay.storeSnapshot(1, applied, pending);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->documents[1].field("slot"), Value(qint64(3)));
    EXPECT_TRUE(shown->hasPendingWrites);
    deliveries = overlay.pendingChanged({});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries[0].second.hasPendingWrites);
    for (const DocumentSnapshot &document : deliveries[0].second.documents) {
        EXPECT_FALSE(document.hasPendingWrites()) << document.id().toStdString();
    }
    EXPECT_EQ(deliveries[0].second.documents, applied.documents);
    // A listener that starts while changes wait gets them in its first snapshot, every
    // document added.
    overlay.addListener(2, day);
    auto opening = overlay.storeSnapshot(2, first, pending);
    ASSERT_TRUE(opening);
    EXPECT_TRUE(opening->hasPendingWrites);
    ASSERT_EQ(opening->documents.size(), 2u);
    ASSERT_EQ(opening->changes.size(), 2u);
    for (const DocumentChange &change : opening->changes) {
        EXPECT_EQ(change.kind, DocumentChange::Added);
    }
    // And from here the store's snapshots pass through again.
    const QuerySnapshot later = storeResults({doc("c", {{"slot", qint64(0)}})});
    shown = overlay.storeSnapshot(1, later, {});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->changes.size(), later.changes.size());
}

TEST(PendingOverlay, AStoreChangeReachesAListenerWhileChangesToOtherDocumentsWait) {
    PendingOverlay overlay;
    Query patients;
    patients.collection = "patients";
    overlay.addListener(1, patients);
    const DocumentSnapshot asha = doc("p1", {{"name", "Asha"}});
    ASSERT_TRUE(overlay.storeSnapshot(1, storeResults({asha}), {}));
    WriteBatch elsewhere;
    elsewhere.update({"appointments", "a"}, {{"notes", "call back"}});
    const PendingOverlay::Pending pending{&elsewhere};
    EXPECT_TRUE(overlay.pendingChanged(pending).empty());

    // Another tablet adds a patient while this tablet's change to an appointment waits.
    const DocumentSnapshot bala = doc("p2", {{"name", "Bala"}});
    QuerySnapshot added;
    added.documents = {asha, bala};
    added.changes = {{DocumentChange::Added, bala, -1, 1}};
    auto shown = overlay.storeSnapshot(1, added, pending);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->documents, added.documents);
    ASSERT_EQ(shown->changes.size(), 1u);
    EXPECT_EQ(shown->changes[0].kind, DocumentChange::Added);
    EXPECT_EQ(shown->changes[0].document.id(), "p2");
    EXPECT_FALSE(shown->hasPendingWrites);
}

TEST(PendingOverlay, TheTabletsCopyShowsFlaggedAndTheStoresResultsAreToldFromIt) {
    PendingOverlay overlay;
    const Query day = slotRange();
    overlay.addListener(1, day);
    const DocumentSnapshot a = doc("a", {{"slot", qint64(1)}});
    const DocumentSnapshot b = doc("b", {{"slot", qint64(2)}});
    const DocumentSnapshot c = doc("c", {{"slot", qint64(3)}});
    WriteBatch note;
    note.update({"appointments", "b"}, {{"notes", "call back"}});
    const PendingOverlay::Pending pending{&note};

    // The copy, with the waiting change laid over: every document added.
    auto cached = overlay.cachedSnapshot(1, {a, b}, pending);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->isFromCache);
    EXPECT_TRUE(cached->hasPendingWrites);
    ASSERT_EQ(cached->changes.size(), 2u);
    EXPECT_EQ(cached->changes[1].kind, DocumentChange::Added);
    EXPECT_EQ(*cached->documents[1].field("notes"), Value("call back"));
    EXPECT_FALSE(overlay.hasStoreResults(1));
    // A change made meanwhile shows over the copy, still flagged as the copy.
    WriteBatch moved;
    moved.update({"appointments", "a"}, {{"slot", qint64(4)}});
    auto deliveries = overlay.pendingChanged({&note, &moved});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(deliveries[0].second.isFromCache);
    ASSERT_EQ(deliveries[0].second.changes.size(), 1u);
    EXPECT_EQ(deliveries[0].second.changes[0].kind, DocumentChange::Modified);

    // The store's results (another tablet deleted a, so the move was refused; c is new): told
    // as the difference from what the listener has, not as a second first snapshot.
    auto live = overlay.storeSnapshot(1, storeResults({b, c}), pending);
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->isFromCache);
    EXPECT_TRUE(live->hasPendingWrites);
    ASSERT_EQ(live->changes.size(), 2u);
    EXPECT_EQ(live->changes[0].kind, DocumentChange::Removed);
    EXPECT_EQ(live->changes[0].document.id(), "a");
    EXPECT_EQ(live->changes[1].kind, DocumentChange::Added);
    EXPECT_EQ(live->changes[1].document.id(), "c");
    EXPECT_TRUE(overlay.hasStoreResults(1));
    // Once the store's results came, a late copy is not shown.
    EXPECT_FALSE(overlay.cachedSnapshot(1, {a}, {}));

    // Results equal to the copy still say they are the store's, with nothing to change.
    overlay.addListener(2, day);
    ASSERT_TRUE(overlay.cachedSnapshot(2, {c}, {}));
    live = overlay.storeSnapshot(2, storeResults({c}), {});
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->isFromCache);
    EXPECT_TRUE(live->changes.empty());
    EXPECT_EQ(live->documents, std::vector<DocumentSnapshot>{c});
    // And then the store's snapshots pass through.
    const QuerySnapshot more = storeResults({c, b});
    live = overlay.storeSnapshot(2, more, {});
    ASSERT_TRUE(live);
    EXPECT_EQ(live->changes.size(), more.changes.size());
}
