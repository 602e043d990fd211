// Large batches on the shared store: new documents streamed by COPY, all or nothing; other
// clients told in one delivery; index keys only for the fields queries registered, filled in
// at the first query and kept by every client's writes from then on.

#include "PostgresTestDatabase.h"
#include "StoreConformanceFixture.h"

#include "model/ValueCodec.h"
#include "store/postgres/PostgresFieldRegistry.h"
#include "store/postgres/PostgresSchema.h"

namespace vendara::test {
namespace {

// Two clients on one database, told apart by application_name, so that what writer commits can be
// watched and read back through other.
class PostgresBulkWrite : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresTestDatabase::createOrSkip(database);
        if (!database) {
            return;
        }
        writer = database->open(QStringLiteral("application_name=writer"));
        other = database->open(QStringLiteral("application_name=other"));
        ASSERT_TRUE(writer && other);
    }

    // Waits for the commit to finish and returns its error. An empty result means success, which
    // is why the tests assert it false.
    static std::optional<StoreError> commit(DocumentStore &store, WriteBatch batch) {
        WriteResult result;
        store.commit(std::move(batch), result.completion());
        EXPECT_TRUE(result.wait());
        return result.error;
    }
    // Collects the documents of a one-off query, waiting up to 30 seconds. An error or timeout
    // leaves the list empty and fails an expectation.
    static std::vector<DocumentSnapshot> read(DocumentStore &store, const Query &query) {
        std::vector<DocumentSnapshot> documents;
        bool done = false;
        store.getDocuments(query, [&](const QuerySnapshot *snapshot, const StoreError *error) {
            EXPECT_FALSE(error) << (error ? error->description.toStdString() : "");
            if (snapshot) {
                documents = snapshot->documents;
            }
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 30000));
        return documents;
    }
    static QStringList ids(const std::vector<DocumentSnapshot> &documents) {
        QStringList result;
        for (const auto &d : documents) {
            result << d.id();
        }
        return result;
    }
    // Works like read, but for the per-range counts of a count query.
    static std::vector<qint64> counts(DocumentStore &store, const CountQuery &query) {
        std::vector<qint64> result;
        bool done = false;
        store.getCounts(query, [&](const std::vector<qint64> *counts, const StoreError *error) {
            EXPECT_FALSE(error) << (error ? error->description.toStdString() : "");
            if (counts) {
                result = *counts;
            }
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 30000));
        return result;
    }
    // Every stored document and audit record, exactly, read behind the store's back.
    QStringList everything() {
        auto check = database->connect();
        // One line per stored document, with its data as hex and its version, plus the audit row
        // count. Any change to any row or record therefore makes the list differ.
        PostgresResult rows = check->exec(
            "SELECT collection || '/' || id || ' ' || encode(data, 'hex') || ' ' || version "
            "FROM vendara_documents ORDER BY collection, id");
        PostgresResult audit = check->exec("SELECT count(*)::text FROM vendara_audit");
        EXPECT_TRUE(rows.ok() && audit.ok());
        QStringList lines;
        for (int row = 0; row < rows.rows(); ++row) {
            lines << rows.text(row, 0);
        }
        lines << QStringLiteral("audit ") + audit.text(0, 0);
        return lines;
    }
    // Runs a scalar query as text and parses it, giving -1 when the query fails or returns no row.
    qint64 number(const char *sql) {
        auto check = database->connect();
        const QByteArray text = QByteArray("SELECT ((") + sql + ")::text)";
        PostgresResult result = check->exec(text.constData());
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
        return result.ok() && result.rows() ? result.text(0, 0).toLongLong() : -1;
    }
    // day cycles through 48 values and patient_id through P0 to P6. notes mixes a quote, a tab, a
    // backslash and a non-ASCII letter, so the text must arrive byte for byte.
    static Value::Map appointment(int i) {
        return {{"day", at(i % 48)},
                {"patient_id", QStringLiteral("P%1").arg(i % 7)},
                {"notes", QStringLiteral("note \"%1\"\t\\ é").arg(i)},
                {"n", i}};
    }

    std::unique_ptr<PostgresTestDatabase> database;
    std::unique_ptr<PostgresDocumentStore> writer, other;
};

TEST_F(PostgresBulkWrite, ALargeBatchRefusedByTheServerInItsLastDocumentLeavesNothing) {
    // Three documents, old0 to old2, are in place before the large batch.
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(commit(
            *writer,
            WriteBatch().set(writer->document("appointments", QStringLiteral("old%1").arg(i)),
                             appointment(i))));
    }
    const CollectionRef appointments = writer->collection("appointments");
    // This range query registers day, the only field that gets index keys in this test.
    ASSERT_EQ(read(*writer, writer->rangeQuery(appointments, "day", at(0), at(48))).size(), 3u);
    Recorder watcher;
    // other's listener gets its initial snapshot here, so the accepted batch later shows as
    // exactly one more delivery.
    other->listen(&watcher, other->collectionQuery(other->collection("appointments")),
                  watcher.callback());
    ASSERT_TRUE(watcher.waitFor(1));
    const QStringList before = everything();

    // The server refuses the last new document, after the others were streamed.
    auto owner = database->connect();
    // A trigger raises for the document with id last, before each insert, so the failure comes
    // after the earlier rows went in.
    for (const char *sql :
         {"CREATE FUNCTION refuse_last() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "IF NEW.id = 'last' THEN RAISE EXCEPTION 'refused by the test'; END IF; "
          "RETURN NEW; END $$",
          "CREATE TRIGGER refuse_last BEFORE INSERT ON vendara_documents FOR EACH ROW "
          "EXECUTE FUNCTION refuse_last()"}) {
        ASSERT_TRUE(owner->exec(sql).ok()) << owner->lastError().toStdString();
    }
    // One update of old0, one removal of old1 and 700 new documents, b0000 to b0699, then one more
    // whose id is given. That id is last for the refused run and b0700 for the accepted one, whose
    // number then matches its data.
    auto bigBatch = [&](const QString &lastId) {
        WriteBatch batch;
        batch.update(writer->document("appointments", "old0"), {{"n", 100}})
            .remove(writer->document("appointments", "old1"));
        for (int i = 0; i < 700; ++i) {
            batch.set(writer->document("appointments",
                                       QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0'))),
                      appointment(i));
        }
        batch.set(writer->document("appointments", lastId), appointment(700));
        return batch;
    };
    const auto refused = commit(*writer, bigBatch("last"));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->description.contains("refused by the test"))
        << refused->description.toStdString();
    // Nothing changed, not even the update, the removal or the audit count, so the whole batch was
    // rolled back.
    EXPECT_EQ(everything(), before);

    // Accepted, it lands whole: exact documents, one audit record each, keys for the
    // registered field only, and one delivery on the other client.
    ASSERT_TRUE(owner->exec("DROP TRIGGER refuse_last ON vendara_documents").ok());
    ASSERT_FALSE(commit(*writer, bigBatch("b0700")));
    ASSERT_TRUE(watcher.waitFor(2, 10000));
    // The pause lets any extra delivery arrive before the count is checked.
    settle(300);
    ASSERT_EQ(watcher.snapshots.size(), 2u);
    const auto &seen = watcher.snapshots.back();
    // 703 documents: old0 and old2 plus the 701 new ones.
    EXPECT_EQ(seen.documents.size(), 703u);
    EXPECT_EQ(seen.changes.size(), 701u + 1u + 1u); // added, modified old0, removed old1
    const auto stored = read(*other, other->collectionQuery(other->collection("appointments")));
    ASSERT_EQ(stored.size(), 703u);
    for (const auto &document : stored) {
        if (document.id().startsWith('b')) {
            EXPECT_EQ(*document.data().map(), appointment(document.id().mid(1).toInt()))
                << document.id().toStdString();
        }
    }
    // One create record for each of the three first documents and each of the 701 new ones, each
    // listing the four fields.
    EXPECT_EQ(number("SELECT count(*) FROM vendara_audit WHERE action = 'create' AND "
                     "fields = '{day,n,notes,patient_id}'"),
              3 + 701);
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index"), 703); // old0, old2, 701 new
    // Only day has keys, registered by the range query above.
    EXPECT_EQ(number("SELECT count(DISTINCT field) FROM vendara_field_index"), 1);
}

TEST_F(PostgresBulkWrite, AFieldGetsItsKeysAtItsFirstQueryAndEveryClientKeepsThem) {
    WriteBatch first;
    for (int i = 0; i < 600; ++i) {
        first.set(writer->document("appointments", QStringLiteral("a%1").arg(i)), appointment(i));
    }
    ASSERT_FALSE(commit(*writer, std::move(first)));
    // No query has asked for any field yet, so there are no keys.
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index"), 0);

    const CollectionRef appointments = other->collection("appointments");
    // The day range holds the documents with i % 48 equal to 10 or 11, so its upper bound is left
    // out. patients returns P6 first and P0 last, and perDay splits at at(24) into two counts.
    const Query day = other->rangeQuery(appointments, "day", at(10), at(12));
    const Query patients = other->orderedQuery(appointments, "patient_id", false);
    const CountQuery perDay = other->countQuery(appointments, "day", {at(0), at(24), at(48)});
    auto expectAnswers = [&](int documents) {
        SCOPED_TRACE(documents);
        QStringList inDay;
        for (int i = 0; i < documents; ++i) {
            if (i % 48 == 10 || i % 48 == 11) {
                inDay << QStringLiteral("a%1").arg(i);
            }
        }
        QStringList got = ids(read(*other, day));
        std::sort(got.begin(), got.end());
        std::sort(inDay.begin(), inDay.end());
        EXPECT_EQ(got, inDay);
        const auto ordered = read(*other, patients);
        ASSERT_EQ(int(ordered.size()), documents);
        EXPECT_EQ(*ordered.front().field("patient_id"), Value("P6"));
        EXPECT_EQ(*ordered.back().field("patient_id"), Value("P0"));
        qint64 firstDay = 0;
        for (int i = 0; i < documents; ++i) {
            firstDay += i % 48 < 24 ? 1 : 0;
        }
        EXPECT_EQ(counts(*other, perDay), (std::vector<qint64>{firstDay, documents - firstDay}));
    };
    expectAnswers(600);
    // The first queries registered day and patient_id, each with a key for all 600 documents.
    EXPECT_EQ(number("SELECT count(*) FROM vendara_indexed_fields"), 2);
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index"), 2 * 600);

    // The writer learns of the fields in its next transaction: large and small batches,
    // updates and deletes keep their keys exact.
    WriteBatch more;
    // Written by writer, which has made no query, yet it must still key both fields.
    for (int i = 600; i < 1200; ++i) {
        more.set(writer->document("appointments", QStringLiteral("a%1").arg(i)), appointment(i));
    }
    ASSERT_FALSE(commit(*writer, std::move(more)));
    // A mixed batch: one new document, a0 moved into the day range, and a10 removed. The next two
    // commits put a10 back and return a0 to at(0), so the data again matches appointment(i) for
    // 1201 documents.
    ASSERT_FALSE(
        commit(*writer, WriteBatch()
                            .set(writer->document("appointments", "a1200"), appointment(1200))
                            .update(writer->document("appointments", "a0"), {{"day", at(10, 30)}})
                            .remove(writer->document("appointments", "a10"))));
    ASSERT_FALSE(commit(
        *writer, WriteBatch().set(writer->document("appointments", "a10"), appointment(10))));
    ASSERT_FALSE(commit(
        *writer, WriteBatch().update(writer->document("appointments", "a0"), {{"day", at(0)}})));
    expectAnswers(1201);
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index"), 2 * 1201);
    // No key is left for a document that no longer exists.
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index f WHERE NOT EXISTS (SELECT FROM "
                     "vendara_documents d WHERE d.collection = f.collection AND d.id = f.id)"),
              0);
}

TEST_F(PostgresBulkWrite, AQueryDuringAWriteThatHoldsTheRegistryIsAnsweredFromTheDocuments) {
    WriteBatch batch;
    for (int i = 0; i < 100; ++i) {
        batch.set(writer->document("appointments", QStringLiteral("a%1").arg(i)), appointment(i));
    }
    ASSERT_FALSE(commit(*writer, std::move(batch)));
    // A write in progress elsewhere: the registry's lock held shared until it ends.
    auto busy = database->connect();
    // Holds the registry lock shared in an open transaction, as a write in progress would.
    ASSERT_TRUE(busy->exec(PostgresSql::Begin).ok());
    ASSERT_TRUE(busy->exec(PostgresSql::ShareRegistry).ok());

    const CollectionRef appointments = other->collection("appointments");
    const Query day = other->rangeQuery(appointments, "day", at(3), at(5));
    const CountQuery perDay = other->countQuery(appointments, "day", {at(0), at(24), at(48)});
    // Day 3 holds a3, a51 and a99, and day 4 holds a4 and a52. For the counts, i % 48 is below 24
    // for 0 to 23, 48 to 71 and 96 to 99, which makes 52, and 48 for the rest.
    const QStringList expected{"a3", "a51", "a99", "a4", "a52"};
    EXPECT_EQ(ids(read(*other, day)), expected);
    EXPECT_EQ(counts(*other, perDay), (std::vector<qint64>{52, 48}));
    // The query could not register day while the lock was held, yet its answers were right.
    EXPECT_EQ(number("SELECT count(*) FROM vendara_indexed_fields"), 0);

    // Once the transaction ends, the same queries give the same answers, and day is registered
    // with keys for all 100 documents.
    ASSERT_TRUE(busy->exec(PostgresSql::Commit).ok());
    EXPECT_EQ(ids(read(*other, day)), expected);
    EXPECT_EQ(counts(*other, perDay), (std::vector<qint64>{52, 48}));
    EXPECT_EQ(number("SELECT count(*) FROM vendara_indexed_fields"), 1);
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index"), 100);
}

TEST_F(PostgresBulkWrite, ManyUpdatesOrDeletesInOneStatementReachAListenerInOneDelivery) {
    WriteBatch batch;
    for (int i = 0; i < 300; ++i) {
        batch.set(writer->document("appointments", QStringLiteral("a%1").arg(i)), appointment(i));
    }
    ASSERT_FALSE(commit(*writer, std::move(batch)));
    Recorder day;
    std::vector<DocumentSnapshot> one;
    const CollectionRef appointments = other->collection("appointments");
    // The range holds the documents with i % 48 == 1, that is a1, a49 up to a289, seven in all; a
    // second listener follows a1 alone.
    other->listen(&day, other->rangeQuery(appointments, "day", at(1), at(2)), day.callback());
    other->listen(&day, other->document("appointments", "a1"),
                  [&](const DocumentSnapshot *document, const StoreError *) {
                      if (document) {
                          one.push_back(*document);
                      }
                  });
    ASSERT_TRUE(day.waitFor(1) && waitUntil([&] { return one.size() == 1; }));
    ASSERT_EQ(day.snapshots.back().documents.size(), 7u); // 1, 49, ..., 289

    WriteBatch updates;
    // One update per document; the seven in range must arrive as one delivery with seven changes.
    for (int i = 0; i < 300; ++i) {
        updates.update(writer->document("appointments", QStringLiteral("a%1").arg(i)), {{"n", -i}});
    }
    ASSERT_FALSE(commit(*writer, std::move(updates)));
    ASSERT_TRUE(day.waitFor(2) && waitUntil([&] { return one.size() == 2; }));
    EXPECT_EQ(*one.back().field("n"), Value(-1));
    EXPECT_EQ(day.snapshots.back().changes.size(), 7u);

    WriteBatch deletes;
    // Removes the 150 even ids, none of them in range, and then a1, the only document in range
    // that goes, leaving six.
    for (int i = 0; i < 300; i += 2) {
        deletes.remove(writer->document("appointments", QStringLiteral("a%1").arg(i)));
    }
    deletes.remove(writer->document("appointments", "a1"));
    ASSERT_FALSE(commit(*writer, std::move(deletes)));
    ASSERT_TRUE(day.waitFor(3) && waitUntil([&] { return one.size() == 3; }));
    // After the pause, each listener must have had exactly three deliveries: the first, the
    // updates and the deletes.
    settle(300);
    EXPECT_EQ(day.snapshots.size(), 3u);
    EXPECT_EQ(one.size(), 3u);
    EXPECT_EQ(day.snapshots.back().documents.size(), 6u);
    EXPECT_FALSE(one.back().exists());
}

} // namespace
} // namespace vendara::test
