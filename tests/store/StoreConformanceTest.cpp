// Every backend of DocumentStore must pass this suite.

#include "StoreConformanceFixture.h"
#include "support/TestSupport.h"
#include "support/ValuePrinter.h"

#include "model/DocumentStore.h"
#include "model/ValueCodec.h"
#include "platform/base/Console.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace vendara;
using namespace vendara::test;

// The fields cover every value kind. "big" is the largest qint64, and the magnitude of "negative"
// is 2^53 + 1, one past the integers a double holds exactly, so integers must never pass through a
// double. "int" and "double" both hold 41, so the type check below tells them apart.
TEST_P(StoreConformance, EveryValueKindRoundTripsExactly) {
    const Value::Map fields{
        {"null", nullptr},
        {"true", true},
        {"int", qint64(41)},
        {"double", 41.0},
        {"big", std::numeric_limits<qint64>::max()},
        {"negative", qint64(-9007199254740993LL)},
        {"fraction", 0.1},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"inf", -std::numeric_limits<double>::infinity()},
        {"when", Timestamp{1797154200123457}},
        {"text", QStringLiteral("Ünïcode 😀 \"quoted\"; DROP TABLE documents; --")},
        {"empty", ""},
        {"bytes", Value::bytes(QByteArray("\x00\x01\xfe\xff", 4))},
        {"list", Value::Array{1, 1.0, "1", Value::Array{true}, Value::Map{{"k", nullptr}}}},
        {"map", Value::Map{{"inner", Value::Map{{"deep", Timestamp{1}}}}}},
    };
    put(QStringLiteral("values"), QStringLiteral("one"), fields);
    auto back = get(QStringLiteral("values"), QStringLiteral("one"));
    ASSERT_TRUE(back && back->exists());
    // Each field must come back equal and of the same type. The size check then shows that no
    // field was added.
    for (const auto &[name, value] : fields) {
        ASSERT_TRUE(back->field(name)) << name.toStdString();
        EXPECT_EQ(*back->field(name), value) << name.toStdString();
        EXPECT_EQ(back->field(name)->type(), value.type()) << name.toStdString();
    }
    EXPECT_EQ(back->fields().size(), fields.size());
    EXPECT_FALSE(back->field(QStringLiteral("absent")));
}

TEST_P(StoreConformance, RangeQueryMatchesOnlyValuesOfTheBoundsType) {
    // The expected result leaves several documents out. "tomorrow" is at the upper bound, which is
    // excluded. "as-text" and "as-number" hold the same moment as text and as an integer, not as
    // timestamps. "no-date" lacks the field, and "elsewhere" is in another collection. The two
    // 9:00 documents are ordered by id.
    put("appointments", "b-nine", {{"appointment_date", at(9)}});
    put("appointments", "a-nine", {{"appointment_date", at(9)}});
    put("appointments", "eight", {{"appointment_date", at(8)}});
    put("appointments", "midnight", {{"appointment_date", at(0)}});
    put("appointments", "tomorrow", {{"appointment_date", at(24)}});
    put("appointments", "as-text", {{"appointment_date", "2026-12-13T10:00:00Z"}});
    put("appointments", "as-number", {{"appointment_date", qint64(at(10).micros)}});
    put("appointments", "no-date", {{"patient_first_name", "Ada"}});
    put("other", "elsewhere", {{"appointment_date", at(9)}});

    const QuerySnapshot snapshot = read(dayQuery());
    QStringList ids;
    for (const auto &d : snapshot.documents) {
        ids << d.id();
    }
    // By the field's value, then by identifier; the upper bound is excluded.
    EXPECT_EQ(ids, QStringList({"midnight", "eight", "a-nine", "b-nine"}));
}

TEST_P(StoreConformance, OrderedQueryOrdersByFieldThenIdentifier) {
    // Integers and doubles sort together by value, so 1.5 < 2 < 2 < 10, and the tie between b and
    // c falls to id order. Text sorts after numbers, and "e", which lacks region_id, is left out.
    put("symptoms", "c", {{"region_id", 2}});
    put("symptoms", "a", {{"region_id", 10}});
    put("symptoms", "b", {{"region_id", 2}});
    put("symptoms", "d", {{"region_id", 1.5}});
    put("symptoms", "e", {{"region_name", "no id"}});
    put("symptoms", "f", {{"region_id", "text sorts after numbers"}});

    auto ids = [](const QuerySnapshot &s) {
        QStringList r;
        for (const auto &d : s.documents) {
            r << d.id();
        }
        return r;
    };
    const auto collection = store->collection(QStringLiteral("symptoms"));
    EXPECT_EQ(ids(read(store->orderedQuery(collection, "region_id"))),
              QStringList({"d", "b", "c", "a", "f"}));
    // Descending reverses the field order, but b and c stay in ascending id order, giving f, a, b,
    // c, d.
    EXPECT_EQ(ids(read(store->orderedQuery(collection, "region_id", false))),
              QStringList({"f", "a", "b", "c", "d"}));
    EXPECT_EQ(ids(read(store->collectionQuery(collection))),
              QStringList({"a", "b", "c", "d", "e", "f"}));
}

// The first snapshot reports every matching document as added, with old index -1 and new index
// equal to its position.
TEST_P(StoreConformance, ListenerReportsEveryDocumentAddedFirstThenEachChange) {
    put("appointments", "p1", {{"appointment_date", at(9)}, {"appointment_status", 1}});
    put("appointments", "p2", {{"appointment_date", at(10)}});
    put("appointments", "p3", {{"appointment_date", at(11)}});

    Recorder recorder;
    store->listen(&recorder, dayQuery(), recorder.callback());
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(changeTexts(recorder.snapshots[0]),
              QStringList({"added p1 -1->0", "added p2 -1->1", "added p3 -1->2"}));

    // Each step's write must produce exactly one new snapshot, with the listed changes and the
    // resulting ids in order.
    struct Step {
        const char *what;
        std::function<void()> write;
        QStringList changes;
        QStringList ids;
    } steps[] = {
        {"field change in place",
         [&] {
             store->update(store->document("appointments", "p1"), {{"appointment_status", 2}});
         },
         {"modified p1 0->0"},
         {"p1", "p2", "p3"}},
        {"moves later in the day",
         [&] {
             // At 12:00, p1 moves from the first position to after p2 and p3, so its index goes
             // from 0 to 2.
             store->update(store->document("appointments", "p1"), {{"appointment_date", at(12)}});
         },
         {"modified p1 0->2"},
         {"p2", "p3", "p1"}},
        {"new document in range",
         [&] {
             store->set(store->document("appointments", "p0"), {{"appointment_date", at(8)}});
         },
         {"added p0 -1->0"},
         {"p0", "p2", "p3", "p1"}},
        {"moved out of range by an update",
         [&] {
             // at(30) falls on the next day, outside the range.
             store->update(store->document("appointments", "p2"), {{"appointment_date", at(30)}});
         },
         {"removed p2 1->-1"},
         {"p0", "p3", "p1"}},
        {"moved into range by an update",
         [&] {
             store->update(store->document("appointments", "p2"), {{"appointment_date", at(10)}});
         },
         {"added p2 -1->1"},
         {"p0", "p2", "p3", "p1"}},
        {"date turned to text leaves the range",
         [&] {
             // The date becomes text, so it no longer matches timestamp bounds.
             store->update(store->document("appointments", "p3"), {{"appointment_date", "11:00"}});
         },
         {"removed p3 2->-1"},
         {"p0", "p2", "p1"}},
        {"deleted",
         [&] { store->remove(store->document("appointments", "p0")); },
         {"removed p0 0->-1"},
         {"p2", "p1"}},
    };
    // Counts the snapshots expected so far, starting with the initial one.
    size_t expected = 1;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        ++expected;
        ASSERT_TRUE(recorder.waitFor(expected));
        EXPECT_EQ(changeTexts(recorder.snapshots.back()), step.changes);
        EXPECT_EQ(recorder.ids(recorder.snapshots.size() - 1), step.ids);
    }
    // A write outside the query, or one that changes nothing, is not delivered.
    put("appointments", "later", {{"appointment_date", at(40)}});
    // These three writes produce no snapshot: one is out of range, one is in another collection,
    // and the last sets p1 to the 12:00 it already has. settle(300) allows time for a snapshot
    // that must not come.
    put("patients", "x", {{"appointment_date", at(9)}});
    store->update(store->document("appointments", "p1"), {{"appointment_date", at(12)}});
    settle(300);
    EXPECT_EQ(recorder.snapshots.size(), expected);
    EXPECT_TRUE(recorder.errors.empty());
}

// Both listeners deliver an initial snapshot. The document does not exist yet, so its field reads
// as absent.
TEST_P(StoreConformance, DocumentAndCollectionListeners) {
    Recorder collection;
    store->listen(&collection, store->collection(QStringLiteral("doctors")), collection.callback());
    std::vector<std::optional<Value>> favourites;
    QObject owner;
    store->listen(&owner, store->document("doctors", "doc1"),
                  [&](const DocumentSnapshot *snapshot, const StoreError *) {
                      const Value *v = snapshot->field(QStringLiteral("favourite_drugs"));
                      favourites.push_back(v ? std::optional<Value>(*v) : std::nullopt);
                  });
    ASSERT_TRUE(
        waitUntil([&] { return favourites.size() == 1 && collection.snapshots.size() == 1; }));
    EXPECT_FALSE(favourites[0]);
    EXPECT_TRUE(collection.snapshots[0].documents.empty());

    // Each put reaches the collection listener, making three snapshots in total. The document
    // listener fires only for doc1, making two.
    put("doctors", "doc2", {{"favourite_drugs", Value::Array{9}}});
    put("doctors", "doc1", {{"favourite_drugs", Value::Array{3}}});
    ASSERT_TRUE(
        waitUntil([&] { return favourites.size() == 2 && collection.snapshots.size() == 3; }));
    EXPECT_EQ(favourites[1], Value(Value::Array{3}));
    EXPECT_EQ(collection.ids(2), QStringList({"doc1", "doc2"}));
}

// The cases run in order on the same document. A union appends only elements not already present
// and leaves the existing duplicate 2 alone. 3.0 is added because a double is not the integer 3. A
// remove drops every copy and ignores absent values such as 9.
TEST_P(StoreConformance, ArrayTransformsAddMissingAndRemoveEveryCopy) {
    put("doctors", "d", {{"favourite_drugs", Value::Array{1, 2, 2}}, {"name", "Dr Rao"}});
    struct Case {
        FieldUpdate update;
        Value::Array expected;
    } cases[] = {
        {arrayUnion({2, 3, 3}), {1, 2, 2, 3}},
        {arrayUnion({3.0}), {1, 2, 2, 3, 3.0}}, // 3.0 is not 3
        {arrayRemove({2, 9}), {1, 3, 3.0}},
        {arrayRemove({1, 3, 3.0}), {}},
    };
    for (const auto &c : cases) {
        WriteResult result;
        store->update(store->document("doctors", "d"), {{"favourite_drugs", c.update}},
                      result.completion());
        ASSERT_TRUE(result.wait());
        ASSERT_FALSE(result.error);
        auto back = get("doctors", "d");
        EXPECT_EQ(*back->field("favourite_drugs"), Value(c.expected));
        EXPECT_EQ(*back->field("name"), Value("Dr Rao")); // other fields kept
    }
    // On a missing or non-array field a union makes the array.
    store->update(store->document("doctors", "d"),
                  {{"name", arrayUnion({7})}, {"new", arrayUnion({8})}});
    // Only this second update is waited for; the checks on "name" and "new" expect the earlier
    // update to be applied first. A union over the text "name" replaces it with [7], a union on a
    // missing field creates [8], and a remove on a missing field leaves an empty array.
    WriteResult last;
    store->update(store->document("doctors", "d"), {{"other", arrayRemove({1})}},
                  last.completion());
    ASSERT_TRUE(last.wait());
    auto back = get("doctors", "d");
    EXPECT_EQ(*back->field("name"), Value(Value::Array{7}));
    EXPECT_EQ(*back->field("new"), Value(Value::Array{8}));
    EXPECT_EQ(*back->field("other"), Value(Value::Array{}));
}

TEST_P(StoreConformance, ConcurrentUnionsFromTwoClientsBothLand) {
    put("doctors", "d", {{"favourite_drugs", Value::Array{}}});
    auto other = backend->open();
    int done = 0;
    // Twenty unions alternate between two clients, each adding a different integer. All 20 must be
    // present, so any lost update shows up as a smaller set.
    for (int i = 0; i < 20; ++i) {
        DocumentStore *client = i % 2 ? other.get() : store.get();
        client->update(client->document("doctors", "d"), {{"favourite_drugs", arrayUnion({i})}},
                       [&](const StoreError *e) {
                           EXPECT_FALSE(e);
                           ++done;
                       });
    }
    ASSERT_TRUE(waitUntil([&] { return done == 20; }));
    auto back = get("doctors", "d");
    QSet<qint64> values;
    for (const Value &v : *back->field("favourite_drugs")->array()) {
        values.insert(*v.toInteger());
    }
    EXPECT_EQ(values.size(), 20);
}

TEST_P(StoreConformance, UpdateOfAMissingDocumentCreatesNothing) {
    WriteResult result;
    // An update never creates the document: it fails with an error that names the id.
    store->update(store->document("appointments", "ghost"), {{"notes", "x"}}, result.completion());
    ASSERT_TRUE(result.wait());
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->description.contains("ghost"))
        << result.error->description.toStdString();
    EXPECT_FALSE(get("appointments", "ghost")->exists());

    // Without a completion the failure goes to the console, one line.
    static QStringList lines;
    // `lines` is static so that the lambda without captures given to setSink can reach it.
    lines.clear();
    Console::setSink([](const QString &line) { lines << line; });
    store->update(store->document("appointments", "ghost"), {{"notes", "x"}});
    EXPECT_TRUE(waitUntil([] { return !lines.isEmpty(); }));
    // The sink is reset before the checks, so no later output lands in `lines`.
    Console::setSink(nullptr);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Error : ")) << lines[0].toStdString();
}

TEST_P(StoreConformance, AddGeneratesDistinctTwentyCharacterIdentifiers) {
    QSet<QString> ids;
    int done = 0;
    for (int i = 0; i < 50; ++i) {
        // add() returns the generated reference at once, before its completion runs. Each id must
        // be 20 alphanumeric characters, all 50 must be distinct, and all 50 documents must be
        // stored.
        const DocumentRef ref =
            store->add(store->collection("diagnosis"), {{"n", i}}, [&](const StoreError *e) {
                EXPECT_FALSE(e);
                ++done;
            });
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{20}$").match(ref.id).hasMatch())
            << ref.id.toStdString();
        ids.insert(ref.id);
    }
    ASSERT_TRUE(waitUntil([&] { return done == 50; }));
    EXPECT_EQ(ids.size(), 50);
    EXPECT_EQ(read(store->collectionQuery(store->collection("diagnosis"))).documents.size(), 50u);
}

TEST_P(StoreConformance, ListenerEndsWithItsOwner) {
    // A listener lives only as long as its owner QObject. Destroying the owner brings
    // listenerCount() to 0, and the later put produces no further call.
    auto owner = std::make_unique<Recorder>();
    Recorder *recorder = owner.get();
    int calls = 0;
    store->listen(owner.get(), dayQuery(),
                  [&calls](const QuerySnapshot *, const StoreError *) { ++calls; });
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(store->listenerCount(), 1);
    (void)recorder;
    owner.reset();
    EXPECT_EQ(store->listenerCount(), 0);
    put("appointments", "p", {{"appointment_date", at(9)}});
    settle(300);
    EXPECT_EQ(calls, 1);

    // Removing by hand works too, and a snapshot already on its way is not delivered.
    Recorder second;
    // remove() is called right after an update that would change this query's results. That
    // update's snapshot must not reach the recorder, which keeps only its initial snapshot.
    ListenerRegistration registration = store->listen(&second, dayQuery(), second.callback());
    ASSERT_TRUE(second.waitFor(1));
    store->update(store->document("appointments", "p"), {{"x", 1}});
    registration.remove();
    settle(300);
    EXPECT_EQ(second.snapshots.size(), 1u);
    EXPECT_FALSE(registration.isActive());
}

TEST_P(StoreConformance, BadPathsAreRefusedAndWriteNothing) {
    const QString tooLong(300, QLatin1Char('x'));
    // The refused references cover an empty id, a slash, "..", a 300-character id, an empty
    // collection, a slash in the collection, an id containing NUL, and a lone low surrogate.
    const DocumentRef refs[] = {
        {"appointments", ""},
        {"appointments", "a/b"},
        {"appointments", ".."},
        {"appointments", tooLong},
        {"", "id"},
        {"appoint/ments", "id"},
        {"appointments", QString("nul") + QChar(0)},
        {"appointments", QString(QChar(0xdfff))},
    };
    for (const DocumentRef &ref : refs) {
        SCOPED_TRACE(ref.path().toStdString());
        WriteResult set, update, removal;
        // Set, update and remove must each fail for every such reference.
        store->set(ref, {{"x", 1}}, DocumentStore::SetMode::Replace, set.completion());
        store->update(ref, {{"x", 1}}, update.completion());
        store->remove(ref, removal.completion());
        ASSERT_TRUE(set.wait() && update.wait() && removal.wait());
        EXPECT_TRUE(set.error && update.error && removal.error);
    }
    WriteResult badField;
    store->set(store->document("appointments", "ok"), {{"", 1}}, DocumentStore::SetMode::Replace,
               badField.completion());
    ASSERT_TRUE(badField.wait());
    EXPECT_TRUE(badField.error);

    Recorder recorder;
    Query badCollection;
    badCollection.collection = "a/b";
    // Listening on a collection named "a/b" delivers an error instead of a snapshot.
    store->listen(&recorder, badCollection, recorder.callback());
    EXPECT_TRUE(waitUntil([&] { return !recorder.errors.empty(); }));
    // None of the refused writes, including the one with an empty field name, left a document
    // behind.
    EXPECT_TRUE(read(store->collectionQuery(store->collection("appointments"))).documents.empty());
}

TEST_P(StoreConformance, NamesThatAreNotPlainTextAreRefusedNeverRepaired) {
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    // The limit counts characters: 256 emoji fit, one more character does not.
    QString longest;
    // Each emoji is two UTF-16 units, so 256 of them make 512 units but 256 characters. The limit
    // counts characters, so this name is accepted both as an id and as a field name.
    for (int i = 0; i < 256; ++i) {
        longest += emoji;
    }
    put("names", longest, {{longest, 1}});
    EXPECT_EQ(*get("names", longest)->field(longest), Value(1));

    struct Case {
        const char *what;
        QString name;
        const char *reason;
    } cases[] = {
        {"lone high surrogate", QString(QChar(0xd800)), "surrogate"},
        {"lone low surrogate", QStringLiteral("a") + QChar(0xdc00), "surrogate"},
        {"escape character", QStringLiteral("a\x1b[31m"), "control character"},
        {"line break", QStringLiteral("a\nb"), "control character"},
        {"C1 control", QStringLiteral("a") + QChar(0x9b), "control character"},
        {"257 characters", longest + QLatin1Char('x'), "256 characters"},
    };
    // Each bad name is tried as an id, as a field name and as a collection. All three errors must
    // state the reason.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteResult asId, asField, asCollection;
        store->set(store->document("names", c.name), {{"x", 1}}, DocumentStore::SetMode::Replace,
                   asId.completion());
        store->set(store->document("names", "plain"), {{c.name, 1}},
                   DocumentStore::SetMode::Replace, asField.completion());
        store->add(store->collection(c.name), {{"x", 1}}, asCollection.completion());
        ASSERT_TRUE(asId.wait() && asField.wait() && asCollection.wait());
        for (const WriteResult *result : {&asId, &asField, &asCollection}) {
            ASSERT_TRUE(result->error);
            EXPECT_TRUE(result->error->description.contains(c.reason))
                << result->error->description.toStdString();
        }
    }
    // "?" (what a lone surrogate would have become) was never written over.
    put("names", "?", {{"keep", 1}});
    // "?" is written first. A write to the lone-surrogate id must be refused and must not land on
    // "?", so "keep" stays 1 and the collection holds only two documents: the long name and "?".
    WriteResult surrogate;
    store->set(store->document("names", QString(QChar(0xd800))), {{"keep", 2}},
               DocumentStore::SetMode::Replace, surrogate.completion());
    ASSERT_TRUE(surrogate.wait());
    EXPECT_EQ(*get("names", "?")->field("keep"), Value(1));
    EXPECT_EQ(read(store->collectionQuery(store->collection("names"))).documents.size(), 2u);
}

TEST_P(StoreConformance, ADocumentLargerThanTheLimitIsRefusedWithAReason) {
    put("big", "d", {{"n", 1}});
    // "whole" alone exceeds MaxDocumentBytes. "half" fits, but half plus a second value of half +
    // 1 bytes does not.
    const Value half = Value::bytes(QByteArray(int(ValueCodec::MaxDocumentBytes / 2), 'x'));
    const Value whole = Value::bytes(QByteArray(int(ValueCodec::MaxDocumentBytes), 'x'));
    struct Case {
        const char *what;
        std::function<void(DocumentStore &, DocumentStore::WriteCompletion)> write;
    };
    const std::vector<Case> cases = {
        {"replace",
         [&](DocumentStore &s, auto done) {
             s.set(s.document("big", "d"), {{"x", whole}}, DocumentStore::SetMode::Replace, done);
         }},
        {"add",
         [&](DocumentStore &s, auto done) {
             s.add(s.collection("big"), {{"x", whole}}, done);
         }},
        {"update",
         [&](DocumentStore &s, auto done) {
             s.update(s.document("big", "d"), {{"x", whole}}, done);
         }},
        // Each half fits; together they do not.
        {"union that grows the document",
         [&](DocumentStore &s, auto done) {
             // The inner completion copies `half` and `done` because the outer lambda returns
             // before the first update finishes. The first update succeeds, and only the following
             // union must be refused.
             s.update(s.document("big", "d"), {{"x", half}}, [&s, half, done](const StoreError *e) {
                 if (e) {
                     done(e);
                     return;
                 }
                 s.update(s.document("big", "d"),
                          {{"y", arrayUnion({Value::bytes(*half.toBytes() + "y")})}}, done);
             });
         }},
    };
    for (const Case &c : cases) {
        WriteResult result;
        c.write(*store, result.completion());
        ASSERT_TRUE(result.wait()) << c.what;
        ASSERT_TRUE(result.error) << c.what << " was accepted";
        EXPECT_TRUE(result.error->description.contains("at most 16 MiB"))
            << c.what << ": " << result.error->description.toStdString();
    }
    // No refused write left a partial change: "y" is absent and "n" keeps its value. "x" holding
    // `half` from the union case is expected.
    const auto back = get("big", "d");
    ASSERT_TRUE(back && back->exists());
    EXPECT_FALSE(back->field("y"));
    EXPECT_EQ(*back->field("n"), Value(1));
}

TEST_P(StoreConformance, HostileNamesAreStoredVerbatim) {
    // The hostile strings serve as ids, field names and values. The last one is exactly 256
    // characters, the length limit.
    const QStringList names = {
        "'; DROP TABLE documents; --",  "\"quoted\"",    "Robert'); DELETE FROM x;--",
        "SELECT * FROM documents",      "%_wildcards_%", "ü😀",
        QString(256, QLatin1Char('k')),
    };
    for (const QString &name : names) {
        put("hostile", name, {{name, name}, {"plain", 1}});
    }
    put("hostile", "bystander", {{"plain", 2}});
    const QuerySnapshot all = read(store->collectionQuery(store->collection("hostile")));
    // The seven hostile documents plus the bystander make eight, so no name touched any other row.
    ASSERT_EQ(all.documents.size(), size_t(names.size() + 1));
    for (const QString &name : names) {
        auto back = get("hostile", name);
        ASSERT_TRUE(back && back->exists()) << name.toStdString();
        EXPECT_EQ(*back->field(name), Value(name));
    }
    EXPECT_EQ(*get("hostile", "bystander")->field("plain"), Value(2));
    // A field name used as a query field.
    const QuerySnapshot ordered = read(store->orderedQuery(store->collection("hostile"), names[0]));
    ASSERT_EQ(ordered.documents.size(), 1u);
    EXPECT_EQ(ordered.documents[0].id(), names[0]);
}

TEST_P(StoreConformance, WriteInOneClientReachesListenerOfAnother) {
    auto tablet = backend->open();
    Recorder recorder;
    // The listener is registered on a second client of the same backend. Writes made through
    // `store` must reach it within 3000 ms, first as an addition and then as an in-place
    // modification.
    tablet->listen(
        &recorder,
        tablet->rangeQuery(tablet->collection("appointments"), "appointment_date", at(0), at(24)),
        recorder.callback());
    ASSERT_TRUE(recorder.waitFor(1));
    put("appointments", "p1", {{"appointment_date", at(9)}, {"appointment_status", 1}});
    ASSERT_TRUE(recorder.waitFor(2, 3000));
    EXPECT_EQ(changeTexts(recorder.snapshots[1]), QStringList({"added p1 -1->0"}));
    store->update(store->document("appointments", "p1"), {{"appointment_status", 2}});
    ASSERT_TRUE(recorder.waitFor(3, 3000));
    EXPECT_EQ(changeTexts(recorder.snapshots[2]), QStringList({"modified p1 0->0"}));
    EXPECT_EQ(*recorder.snapshots[2].documents[0].field("appointment_status"), Value(2));
}

TEST_P(StoreConformance, SetMergeKeepsOtherFieldsAndReplaceDoesNot) {
    put("doctors", "d", {{"a", 1}, {"b", 2}});
    WriteResult merge;
    // Merge keeps "a", overwrites "b" and adds "c". The Replace done by put afterwards leaves only
    // "z".
    store->set(store->document("doctors", "d"), {{"b", 3}, {"c", 4}}, DocumentStore::SetMode::Merge,
               merge.completion());
    ASSERT_TRUE(merge.wait());
    EXPECT_EQ(get("doctors", "d")->data(), Value(Value::Map{{"a", 1}, {"b", 3}, {"c", 4}}));
    put("doctors", "d", {{"z", 1}});
    EXPECT_EQ(get("doctors", "d")->data(), Value(Value::Map{{"z", 1}}));
}

namespace {
// `levels` arrays inside each other around one integer: nestingDepth is `levels`.
Value nested(int levels) {
    // Wraps integer 1 in `levels` arrays: nested(0) is 1 and nested(2) is [[1]].
    Value value(1);
    for (int i = 0; i < levels; ++i) {
        value = Value(Value::Array{value});
    }
    return value;
}
} // namespace

TEST_P(StoreConformance, ADamagedDocumentIsNeverReducedToThePartiallyWrittenFields) {
    put("appointments", "a", {{"patient_first_name", "Ravi"}, {"appointment_status", 1}});
    put("appointments", "b", {{"patient_first_name", "Meera"}});
    // After the damage, a's stored bytes no longer read. Any write that keeps the rest of a's
    // fields must fail, rather than write a document built only from the fields it names.
    backend->damage("appointments", "a");

    struct Case {
        const char *what;
        std::function<void(DocumentStore &, DocumentStore::WriteCompletion)> write;
    };
    const std::vector<Case> partial = {
        {"update",
         [](DocumentStore &s, auto done) {
             s.update(s.document("appointments", "a"), {{"appointment_status", 2}}, done);
         }},
        {"merge",
         [](DocumentStore &s, auto done) {
             s.set(s.document("appointments", "a"), {{"appointment_status", 2}},
                   DocumentStore::SetMode::Merge, done);
         }},
        {"array union",
         [](DocumentStore &s, auto done) {
             s.update(s.document("appointments", "a"), {{"notes", arrayUnion({"x"})}}, done);
         }},
    };
    for (const Case &c : partial) {
        WriteResult result;
        c.write(*store, result.completion());
        ASSERT_TRUE(result.wait()) << c.what;
        ASSERT_TRUE(result.error) << c.what << " replaced the damaged document";
        EXPECT_TRUE(result.error->description.contains("damaged")) << c.what;
    }
    // The record is still left out of reads and counted, so a backup can tell.
    const QuerySnapshot all = read(store->collectionQuery(store->collection("appointments")));
    // Reads leave out the damaged record and count it in `damaged`, so one document ("b") is
    // returned with damaged = 1.
    ASSERT_EQ(all.documents.size(), 1u);
    EXPECT_EQ(all.documents[0].id(), "b");
    EXPECT_EQ(all.damaged, 1u);

    // Replacing it whole is a deliberate repair and works.
    put("appointments", "a", {{"patient_first_name", "Ravi"}});
    // A full Replace of the damaged document succeeds and clears the damaged count.
    EXPECT_EQ(get("appointments", "a")->data(), Value(Value::Map{{"patient_first_name", "Ravi"}}));
    EXPECT_EQ(read(store->collectionQuery(store->collection("appointments"))).damaged, 0u);
}

TEST_P(StoreConformance, FieldsNestedBeyondTheLimitAreRefusedBeforeAnythingIsWritten) {
    // At the limit a field is written and read back; one level more is refused in every write.
    put("appointments", "deep", {{"x", nested(MaxFieldNesting)}});
    // A field exactly MaxFieldNesting levels deep is stored and read back unchanged.
    EXPECT_EQ(get("appointments", "deep")->data(),
              Value(Value::Map{{"x", nested(MaxFieldNesting)}}));

    const Value tooDeep = nested(MaxFieldNesting + 1);
    struct Case {
        const char *what;
        std::function<void(DocumentStore &, DocumentStore::WriteCompletion)> write;
    };
    const std::vector<Case> cases = {
        {"replace",
         [&](DocumentStore &s, auto done) {
             s.set(s.document("appointments", "deep"), {{"x", tooDeep}},
                   DocumentStore::SetMode::Replace, done);
         }},
        {"update",
         [&](DocumentStore &s, auto done) {
             s.update(s.document("appointments", "deep"), {{"y", tooDeep}}, done);
         }},
        {"union of an element at the limit (it lands one level deeper)",
         [&](DocumentStore &s, auto done) {
             // Adding an element that is already at the limit puts it one level deeper inside the
             // array, so this union is refused too.
             s.update(s.document("appointments", "deep"),
                      {{"y", arrayUnion({nested(MaxFieldNesting)})}}, done);
         }},
        {"add",
         [&](DocumentStore &s, auto done) {
             s.add(s.collection("appointments"), {{"x", tooDeep}}, done);
         }},
    };
    for (const Case &c : cases) {
        WriteResult result;
        c.write(*store, result.completion());
        ASSERT_TRUE(result.wait()) << c.what;
        ASSERT_TRUE(result.error) << c.what << " was accepted";
        EXPECT_TRUE(result.error->description.contains("levels deep")) << c.what;
    }
    // None of the refused writes created or changed a document: "deep" alone remains, as first
    // written.
    const QuerySnapshot all = read(store->collectionQuery(store->collection("appointments")));
    ASSERT_EQ(all.documents.size(), 1u);
    EXPECT_EQ(all.documents[0].data(), Value(Value::Map{{"x", nested(MaxFieldNesting)}}));
}

TEST_P(StoreConformance, ConditionalUpdateAppliesOnlyOverTheExpectedValues) {
    // The cases run in order on one document. The first, expecting 41, applies and sets count to
    // 43. The second expects 41 again and fails, since count is now 43. The double 43.0 does not
    // match the integer 43, and an absent field cannot match. An empty expectation always applies.
    // "note" is never touched.
    put("diagnosis", "diagnosis_count", {{"count", 41}, {"note", "kept"}});
    struct Case {
        const char *what;
        Value::Map expected;
        std::optional<StoreError::Code> failure;
        Value countAfter;
    } cases[] = {
        {"matching value", {{"count", 41}}, std::nullopt, Value(43)},
        {"stale value", {{"count", 41}}, StoreError::Code::FailedPrecondition, Value(43)},
        {"same value of another type",
         {{"count", 43.0}},
         StoreError::Code::FailedPrecondition,
         Value(43)},
        {"absent field", {{"missing", 1}}, StoreError::Code::FailedPrecondition, Value(43)},
        {"no expectation", {}, std::nullopt, Value(43)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteResult result;
        store->updateIf(store->document("diagnosis", "diagnosis_count"), c.expected,
                        {{"count", 43}}, result.completion());
        ASSERT_TRUE(result.wait());
        EXPECT_EQ(result.error ? std::optional(result.error->code) : std::nullopt, c.failure);
        EXPECT_EQ(*get("diagnosis", "diagnosis_count")->field("count"), c.countAfter);
        EXPECT_EQ(*get("diagnosis", "diagnosis_count")->field("note"), Value("kept"));
    }
    WriteResult missing;
    // Even with no expectation, a missing document gives NotFound and is not created.
    store->updateIf(store->document("diagnosis", "nothing"), {}, {{"count", 1}},
                    missing.completion());
    ASSERT_TRUE(missing.wait());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, StoreError::Code::NotFound);
    EXPECT_FALSE(get("diagnosis", "nothing")->exists());
}

TEST_P(StoreConformance, CreateRefusesAnExistingDocument) {
    WriteResult first, second;
    store->create(store->document("diagnosis", "diagnosis_count"), {{"count", 1}},
                  first.completion());
    ASSERT_TRUE(first.wait());
    EXPECT_FALSE(first.error);
    // The second create fails with AlreadyExists and leaves the first document's count at 1.
    store->create(store->document("diagnosis", "diagnosis_count"), {{"count", 2}},
                  second.completion());
    ASSERT_TRUE(second.wait());
    ASSERT_TRUE(second.error);
    EXPECT_EQ(second.error->code, StoreError::Code::AlreadyExists);
    EXPECT_EQ(*get("diagnosis", "diagnosis_count")->field("count"), Value(1));
}

TEST_P(StoreConformance, WritesAskedForBeforeClosingAreKept) {
    // The writes are issued without waiting. The store is then destroyed at once, and a new client
    // must still see all 20 documents and the final update.
    for (int i = 0; i < 20; ++i) {
        store->set(store->document("appointments", QStringLiteral("a%1").arg(i)), {{"n", i}});
    }
    store->update(store->document("appointments", "a0"), {{"notes", "written at closing"}});
    store.reset(); // no wait: closing must finish what was asked
    store = backend->open();
    EXPECT_EQ(read(store->collectionQuery(store->collection("appointments"))).documents.size(),
              20u);
    EXPECT_EQ(*get("appointments", "a0")->field("notes"), Value("written at closing"));
}

// Instantiates the suite once per name from testableBackends(), using the backend name as the test
// suffix.
INSTANTIATE_TEST_SUITE_P(Backends, StoreConformance, ::testing::ValuesIn(testableBackends()),
                         [](const auto &info) { return info.param; });
