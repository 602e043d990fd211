// The shared store's field index after the migrations that took its foreign key away and then
// kept keys only for the fields queries use: stores of earlier schemas migrate and answer as
// before, and deletes leave no keys behind.

#include "PostgresTestDatabase.h"
#include "StoreConformanceFixture.h"

#include "model/ValueCodec.h"
#include "store/postgres/PostgresSchema.h"

namespace vendara::test {
namespace {

// Each test gets its own database from PostgresTestDatabase. open() points a store at it, while
// number() and text() read single values back over a connection of their own, so checks see only
// what the store committed.
class PostgresFieldIndex : public ::testing::Test {
protected:
    void SetUp() override {
        // When no server is available, createOrSkip skips the test and database stays null; every
        // test below dereferences it.
        PostgresTestDatabase::createOrSkip(database);
        if (!database) {
            return;
        }
    }

    // Initialize makes or migrates the schema. Use expects the current schema and, as the tests
    // show, fails on an older one with a message naming the admin tool.
    std::unique_ptr<PostgresDocumentStore> open(StoreOpenMode mode, QString *error) {
        return PostgresDocumentStore::open(PostgresTestDatabase::settingsFor(database->url()), mode,
                                           error);
    }
    // Each result becomes "id hex", where hex is the ValueCodec encoding of the document's map.
    // Equal lists then mean the same order, the same ids and the same encoded values, including
    // each value's kind, not only equal-looking text.
    static QStringList answer(DocumentStore &store, const Query &query) {
        QStringList lines;
        for (const auto &d : readQuery(store, query).documents) {
            lines << d.id() + QLatin1Char(' ') +
                         QString::fromLatin1(ValueCodec::encodeMap(*d.data().map()).toHex());
        }
        return lines;
    }
    // Only day, name and status are ever queried here, never tags. That is why the migrated store
    // lists exactly those three fields and keeps keys only for them until tags is queried.
    static std::vector<Query> queries(DocumentStore &store) {
        const CollectionRef appointments = store.collection("appointments");
        return {store.collectionQuery(appointments),
                store.rangeQuery(appointments, "day", at(2), at(9)),
                store.rangeQuery(appointments, "name", "P", "Q"),
                store.orderedQuery(appointments, "status"),
                store.orderedQuery(appointments, "name", false)};
    }
    // Sixty appointments with keys of every kind, written; what each of queries() answers.
    static std::vector<QStringList> writeSixty(DocumentStore &store) {
        // Row i mixes kinds: status is the integer i % 3 when i % 4 == 0, else the double i / 7.
        // Name embeds a quote, braces, a comma, a backslash and a non-ASCII letter, and tags is an
        // array. For example, i = 8 gives status 2 and name digit 8; i = 9 gives a double status
        // and name digit 0.
        WriteBatch batch;
        for (int i = 0; i < 60; ++i) {
            batch.set(store.document("appointments", QStringLiteral("a%1").arg(i)),
                      {{"day", at(i % 12, i)},
                       {"status", i % 4 == 0 ? Value(i % 3) : Value(double(i) / 7)},
                       {"name", QStringLiteral("P\"{%1},\\ é").arg(i % 9)},
                       {"tags", Value::Array{"x", i}}});
        }
        // All sixty commit in one batch before any query runs, so every answer below sees the full
        // set.
        commitBatch(store, std::move(batch));
        std::vector<QStringList> answers;
        for (const Query &query : queries(store)) {
            answers.push_back(answer(store, query));
        }
        return answers;
    }
    // The one value `sql` selects, as a number (results come in binary: read it as text).
    qint64 number(const char *sql) {
        auto check = database->connect();
        // The caller's SQL becomes a scalar subquery cast to text, so it must yield a single
        // column; the text is then parsed as a 64-bit integer.
        const QByteArray text = QByteArray("SELECT ((") + sql + ")::text)";
        PostgresResult result = check->exec(text.constData());
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
        // -1 stands for a failed statement or no row. A count of zero comes back as the text "0"
        // and reads as 0.
        return result.ok() && result.rows() ? result.text(0, 0).toLongLong() : -1;
    }

    // Unlike number(), the SQL runs unwrapped and the first column of the first row is returned as
    // text. The result is an empty string on failure or when there are no rows.
    QString text(const char *sql) {
        auto check = database->connect();
        PostgresResult result = check->exec(sql);
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
        return result.ok() && result.rows() ? result.text(0, 0) : QString();
    }

    std::unique_ptr<PostgresTestDatabase> database;
};

TEST_F(PostgresFieldIndex, AStoreOfThePreviousSchemaMigratesAndAnswersAsBefore) {
    QString error;
    auto store = open(StoreOpenMode::Initialize, &error);
    ASSERT_TRUE(store) << error.toStdString();
    // The answers are taken under the current schema and the store is closed. The schema is then
    // rolled back underneath it, and a fresh open has to migrate.
    const std::vector<QStringList> before = writeSixty(*store);
    store.reset();

    // The previous schema: the same tables, the field index tied to its documents by a
    // foreign key, version 3.
    {
        // A separate owner connection puts back the foreign key with its cascades and marks the
        // store as version 3.
        auto owner = database->connect();
        for (const char *sql :
             {"ALTER TABLE vendara_field_index ADD FOREIGN KEY (collection, id) REFERENCES "
              "vendara_documents (collection, id) ON DELETE CASCADE ON UPDATE CASCADE",
              "UPDATE vendara_meta SET value = '3' WHERE key = 'schema_version'"}) {
            PostgresResult done = owner->exec(sql);
            ASSERT_TRUE(done.ok()) << done.error().toStdString();
        }
    }
    // A client in Use mode refuses the outdated schema instead of migrating it, and the error
    // points at the admin tool's init.
    EXPECT_FALSE(open(StoreOpenMode::Use, &error));
    EXPECT_TRUE(error.contains("vendara-admin init")) << error.toStdString();

    store = open(StoreOpenMode::Initialize, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(number("SELECT value FROM vendara_meta WHERE key = 'schema_version'"),
              PostgresSchema::Version);
    // contype 'f' counts foreign-key constraints on the field index, so zero means the migration
    // removed the one added above.
    EXPECT_EQ(number("SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND "
                     "conrelid = 'vendara_field_index'::regclass"),
              0);
    std::vector<QStringList> after;
    for (const Query &query : queries(*store)) {
        after.push_back(answer(*store, query));
    }
    EXPECT_EQ(after, before);

    // Deleting documents takes their keys along; replacing one keeps only its new keys.
    WriteBatch changes;
    // Every third id from a0 to a57 is removed, twenty in all. a1 is then set to a document
    // holding only status.
    for (int i = 0; i < 60; i += 3) {
        changes.remove(store->document("appointments", QStringLiteral("a%1").arg(i)));
    }
    changes.set(store->document("appointments", "a1"), {{"status", 1}});
    commitBatch(*store, std::move(changes));
    // Any index row whose (collection, id) no longer matches a document would be counted here;
    // without the foreign key, the store's own deletes must clear them.
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index f WHERE NOT EXISTS (SELECT FROM "
                     "vendara_documents d WHERE d.collection = f.collection AND d.id = f.id)"),
              0);
    // Keys for the three fields queried so far; the first query on "tags" adds its keys.
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index"), 39 * 3 + 1);
    // Forty documents remain after removing a0, a3 … a57, and a1 now holds only status. So
    // thirty-nine documents keep day, name and status, giving 39 * 3 + 1 keys before this query.
    // The same thirty-nine are the only ones with tags, so this query returns 39 rows and adds one
    // key for each of them.
    EXPECT_EQ(answer(*store, store->orderedQuery(store->collection("appointments"), "tags")).size(),
              39);
    EXPECT_EQ(number("SELECT count(*) FROM vendara_field_index"), 39 * 4 + 1);
}

TEST_F(PostgresFieldIndex, AStoreOfVersion5KeepsKeysForEveryFieldItHasAndIsToldPerStatement) {
    QString error;
    auto store = open(StoreOpenMode::Initialize, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const std::vector<QStringList> before = writeSixty(*store);
    store.reset();

    // Version 5: no list of indexed fields (every field had keys), and a notice per row.
    {
        // This rolls back to version 5: it drops the list of indexed fields and swaps the three
        // per-statement notify triggers and their function for one row-level trigger calling
        // vendara_documents_notify.
        auto owner = database->connect();
        for (const char *sql :
             {"DROP TABLE vendara_indexed_fields",
              "DROP TRIGGER vendara_documents_notified_insert ON vendara_documents",
              "DROP TRIGGER vendara_documents_notified_update ON vendara_documents",
              "DROP TRIGGER vendara_documents_notified_delete ON vendara_documents",
              "DROP FUNCTION vendara_documents_notify_rows()",
              "CREATE TRIGGER vendara_documents_changed AFTER INSERT OR UPDATE OR DELETE ON "
              "vendara_documents FOR EACH ROW EXECUTE FUNCTION vendara_documents_notify()",
              "UPDATE vendara_meta SET value = '5' WHERE key = 'schema_version'"}) {
            PostgresResult done = owner->exec(sql);
            ASSERT_TRUE(done.ok()) << sql << ": " << done.error().toStdString();
        }
    }
    EXPECT_FALSE(open(StoreOpenMode::Use, &error));
    EXPECT_TRUE(error.contains("vendara-admin init")) << error.toStdString();
    store = open(StoreOpenMode::Initialize, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(number("SELECT value FROM vendara_meta WHERE key = 'schema_version'"),
              PostgresSchema::Version);
    // When the store was rolled back, keys existed only for day, name and status (tags was never
    // queried). The migration lists exactly those three for appointments.
    EXPECT_EQ(text("SELECT string_agg(convert_from(field, 'UTF8'), ',' ORDER BY field) FROM "
                   "vendara_indexed_fields WHERE collection = 'appointments'"),
              "day,name,status");
    // All seven triggers listed must be present and no others: the per-statement notify triggers
    // are back and the row-level vendara_documents_changed trigger is gone.
    EXPECT_EQ(text("SELECT string_agg(tgname, ',' ORDER BY tgname) FROM pg_trigger WHERE "
                   "tgrelid = 'vendara_documents'::regclass AND NOT tgisinternal"),
              "vendara_documents_audited_delete,vendara_documents_audited_insert,"
              "vendara_documents_audited_update,vendara_documents_notified_delete,"
              "vendara_documents_notified_insert,vendara_documents_notified_update,"
              "vendara_documents_truncated");
    std::vector<QStringList> after;
    for (const Query &query : queries(*store)) {
        after.push_back(answer(*store, query));
    }
    EXPECT_EQ(after, before);

    // Writes from here on keep the keys of the fields the store had.
    auto listener = open(StoreOpenMode::Use, &error);
    ASSERT_TRUE(listener) << error.toStdString();
    const Query day =
        listener->rangeQuery(listener->collection("appointments"), "day", at(13), at(14));
    Recorder seen;
    listener->listen(&seen, day, seen.callback());
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_TRUE(seen.snapshots.back().documents.empty());
    commitBatch(*store,
                WriteBatch().update(store->document("appointments", "a5"), {{"day", at(13, 5)}}));
    ASSERT_TRUE(seen.waitFor(2));
    // seen.ids(1) is the second delivery, the one caused by the update; only a5 moved into the
    // range.
    EXPECT_EQ(seen.ids(1), QStringList{"a5"});
    EXPECT_EQ(answer(*store, day).size(), 1);
}

} // namespace
} // namespace vendara::test
