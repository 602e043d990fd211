// The SQLite store's field index: a version 2 store (text-keyed index) migrates and answers as
// before; fields are indexed by their first query and kept exact by every client's writes.

#include "StoreConformanceFixture.h"

#include "model/ValueCodec.h"
#include "store/sqlite/SqliteDocumentStore.h"
#include "store/sqlite/SqliteStatement.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>

namespace vendara::test {
namespace {

// The tables as version 2 made them.
const char *const Version2Tables = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE documents(
    collection TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL,
    version INTEGER NOT NULL, PRIMARY KEY(collection, id)) WITHOUT ROWID;
CREATE TABLE field_index(
    collection TEXT NOT NULL, id TEXT NOT NULL, field TEXT NOT NULL,
    rank INTEGER NOT NULL, value, PRIMARY KEY(collection, id, field)) WITHOUT ROWID;
CREATE INDEX field_index_value ON field_index(collection, field, rank, value, id);
CREATE TABLE changes(
    seq INTEGER PRIMARY KEY AUTOINCREMENT, collection TEXT NOT NULL, id TEXT NOT NULL);
CREATE TABLE audit(
    seq INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, actor TEXT NOT NULL,
    action TEXT NOT NULL, document TEXT NOT NULL DEFAULT '', fields TEXT NOT NULL DEFAULT '[]');
CREATE INDEX audit_document ON audit(document, seq);
CREATE TRIGGER audit_kept BEFORE UPDATE ON audit
BEGIN SELECT RAISE(ABORT, 'audit records cannot be changed'); END;
CREATE TRIGGER audit_not_removed BEFORE DELETE ON audit
BEGIN SELECT RAISE(ABORT, 'audit records cannot be deleted'); END;
INSERT INTO meta(key, value) VALUES ('schema_version', 2);
INSERT INTO audit(at, actor, action, document, fields)
    VALUES (1, 'dr.rao', 'create', 'appointments/a1', '["name"]');
)sql";

using Documents = std::map<QString, Value::Map>; // id -> fields, one collection

// Every kind of value, in the fields the queries below use.
Documents fixture() {
    // The fixture puts values of different types in one field. "day" holds timestamps and a text,
    // "status" holds integers, a double and a negative integer, and "name" holds text, bytes,
    // non-ASCII text and a lower-case twin. "fee" includes NaN, negative zero and the integer 500
    // next to the double 500.0. The expected answers come from Query's own rules, so the index
    // must agree with them on every one of these.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {"a1",
         {{"day", at(9)},
          {"status", 2},
          {"name", "Meera"},
          {"fee", 500.0},
          {"tags", Value::Array{"knee", 2}},
          {"flag", true}}},
        {"a2", {{"day", at(10)}, {"status", 1}, {"name", "Ravi"}, {"fee", nan}, {"note", nullptr}}},
        {"a3",
         {{"day", "09:00"},
          {"status", 2.5},
          {"name", Value::bytes("\x01\x02")},
          {"fee", -0.0},
          {"visit", Value::Map{{"room", 3}}}}},
        {"a4", {{"day", at(11)}, {"status", qint64(-7)}, {"name", QStringLiteral("Émile")}}},
        {"a5", {{"day", at(9)}, {"status", 2}, {"name", "meera"}, {"fee", 500}}},
    };
}

// What the store promises for `query` over `documents`: the matches in the query's order.
QStringList expectedIds(const Query &query, const Documents &documents) {
    // `documents` is a std::map, so candidates arrive in id order. stable_sort keeps that id order
    // among documents that lessThan treats as equal.
    std::vector<DocumentSnapshot> matches;
    for (const auto &[id, fields] : documents) {
        DocumentSnapshot snapshot(id, Value(fields));
        if (query.matches(snapshot)) {
            matches.push_back(snapshot);
        }
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [&](const auto &a, const auto &b) { return query.lessThan(a, b); });
    QStringList ids;
    for (const auto &d : matches) {
        ids << d.id();
    }
    return ids;
}

class Database {
public:
    // Opens the database file directly with SQLite, next to any open store, so the tests can read
    // or change the tables behind the store. A failed open fails the test through EXPECT; it does
    // not throw.
    explicit Database(const QString &path) {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &m_db), SQLITE_OK);
    }
    ~Database() { sqlite3_close(m_db); }
    sqlite3 *handle() const { return m_db; }

    // sqlite3_exec runs every statement in `sql`, which is why the whole Version2Tables script can
    // be passed at once. On failure, SQLite's message and the SQL are printed, and the message is
    // freed either way.
    void exec(const char *sql) {
        char *message = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "") << "\n"
            << sql;
        sqlite3_free(message);
    }
    // Returns the first column of the first row, or -1 when the statement does not prepare or
    // gives no row. A missing meta row therefore reads as -1, which no count can be.
    qint64 number(const char *sql) {
        SqliteStatement statement(m_db, sql);
        EXPECT_TRUE(statement.isValid()) << sqlite3_errmsg(m_db) << "\n" << sql;
        return statement.isValid() && statement.step() == SQLITE_ROW ? statement.columnInt(0) : -1;
    }
    // Returns the first column of every row, as text, in the statement's own order.
    QStringList texts(const char *sql) {
        SqliteStatement statement(m_db, sql);
        EXPECT_TRUE(statement.isValid()) << sqlite3_errmsg(m_db) << "\n" << sql;
        QStringList rows;
        while (statement.isValid() && statement.step() == SQLITE_ROW) {
            rows << statement.columnText(0);
        }
        return rows;
    }
    // Every stored document's bytes, as "collection/id hex".
    QStringList storedBytes() {
        // Lists the documents in collection-then-id order, so two readings can be compared as
        // lists.
        return texts("SELECT collection || '/' || id || ' ' || hex(data) FROM documents "
                     "ORDER BY collection, id");
    }

private:
    sqlite3 *m_db = nullptr;
};

// A version 2 store holding `documents` in "appointments" (and one in "symptoms"), written as
// version 2 wrote them: exact bytes, one index row per top-level field.
void makeVersion2Store(const QString &path, const Documents &documents) {
    // Creates the version 2 schema, which sets schema_version to 2 and adds one audit record. It
    // then writes each document with version 1 and one field_index row per top-level field, the
    // way version 2 did.
    Database db(path);
    db.exec(Version2Tables);
    SqliteStatement document(db.handle(), "INSERT INTO documents VALUES (?1, ?2, ?3, 1)");
    SqliteStatement row(db.handle(), "INSERT INTO field_index VALUES (?1, ?2, ?3, ?4, ?5)");
    ASSERT_TRUE(document.isValid() && row.isValid());
    Documents all = documents;
    auto write = [&](const QString &collection, const QString &id, const Value::Map &fields) {
        // Both statements are prepared once and reused: bind, step to SQLITE_DONE, then reset
        // before the next row.
        document.bind(1, collection).bind(2, id).bindBlob(3, ValueCodec::encodeMap(fields));
        ASSERT_EQ(document.step(), SQLITE_DONE);
        document.reset();
        for (const auto &[name, value] : fields) {
            row.bind(1, collection)
                .bind(2, id)
                .bind(3, name)
                .bind(4, qint64(value.typeOrder()))
                .bindIndexValue(5, value);
            ASSERT_EQ(row.step(), SQLITE_DONE);
            row.reset();
        }
    };
    for (const auto &[id, fields] : documents) {
        write("appointments", id, fields);
    }
    // The symptoms document uses the same field names as the appointments, so migrated index rows
    // must stay separate per collection.
    write("symptoms", "s1", {{"day", at(9)}, {"status", 2}});
}

// What is wrong with the field index, compared with the stored documents: each indexed
// field of each document that has it has exactly its one row, and there is no other row.
QStringList indexProblems(const QString &path) {
    // Reads the migrated layout: index_fields maps a field number to its collection and name, and
    // field_index_value holds rows keyed by field number and document number. For each indexed
    // field, every document whose bytes decode and that has the field must have exactly one row
    // matching its rank and key. The field's total row count must also equal the number of such
    // documents, which catches stray rows. Documents that do not decode, or that lack the field,
    // count for no row.
    Database db(path);
    QStringList problems;
    SqliteStatement fields(db.handle(), "SELECT field, collection, name FROM index_fields");
    while (fields.step() == SQLITE_ROW) {
        const qint64 field = fields.columnInt(0);
        const QString collection = fields.columnText(1), name = fields.columnText(2);
        SqliteStatement docs(db.handle(),
                             "SELECT doc, id, data FROM documents WHERE collection = ?1");
        docs.bind(1, collection);
        qint64 expected = 0;
        while (docs.step() == SQLITE_ROW) {
            const auto data = ValueCodec::decodeMap(docs.columnBlob(2));
            if (!data || !data->contains(name)) {
                continue;
            }
            ++expected;
            const Value &value = data->find(name)->second;
            // The row is looked up by field number, rank, index key and the document's number; a
            // count other than 1 is reported as a missing row.
            const SqliteIndexKey key = SqliteIndexKey::of(value);
            SqliteStatement one(db.handle(),
                                "SELECT count(*) FROM field_index_value WHERE field = ?1 AND "
                                "rank = ?2 AND value = ?3 AND doc = ?4");
            one.bind(1, field)
                .bind(2, qint64(value.typeOrder()))
                .bindIndexKey(3, key)
                .bind(4, docs.columnInt(0));
            if (one.step() != SQLITE_ROW || one.columnInt(0) != 1) {
                problems << QStringLiteral("%1/%2 %3 has no row")
                                .arg(collection, docs.columnText(1), name);
            }
        }
        SqliteStatement count(db.handle(),
                              "SELECT count(*) FROM field_index_value WHERE field = ?1");
        count.bind(1, field);
        // A count that differs from `expected` means rows exist for documents that no longer have
        // the field, or rows are missing.
        if (count.step() != SQLITE_ROW || count.columnInt(0) != expected) {
            problems << QStringLiteral("%1 %2 has %3 rows for %4 documents")
                            .arg(collection, name)
                            .arg(count.columnInt(0))
                            .arg(expected);
        }
    }
    return problems;
}

class SqliteFieldIndex : public ::testing::Test {
protected:
    // Each call opens another client on the same file in the fixture's temporary directory. A
    // failure fails the test but still returns null, so callers ASSERT on the result.
    std::unique_ptr<SqliteDocumentStore> open(StoreOpenMode mode = StoreOpenMode::Use) {
        QString error;
        auto store = SqliteDocumentStore::open(path, &error, mode);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
    // Every query shape, on every field of the fixture: the ids and fields the store gives are
    // the ones the query's own rules give over `documents`.
    static void expectAnswers(DocumentStore &store, const Documents &documents) {
        // The queries cover the whole collection, ranges on each typed field (including a bytes
        // range and a null-to-null range), and ascending and descending ordered queries on every
        // field. Several of those fields ("tags", "visit", "flag", "note") appear in only one
        // document.
        const CollectionRef appointments = store.collection("appointments");
        std::vector<Query> queries = {
            store.collectionQuery(appointments),
            store.rangeQuery(appointments, "day", at(0), at(24)),
            store.rangeQuery(appointments, "day", at(9), at(10)),
            store.rangeQuery(appointments, "status", 0, 3),
            store.rangeQuery(appointments, "status", -10.5, 2),
            store.rangeQuery(appointments, "name", "A", "n"),
            store.rangeQuery(appointments, "name", Value::bytes(""), Value::bytes("\xff")),
            store.rangeQuery(appointments, "fee", -1, 1000),
            store.rangeQuery(appointments, "note", nullptr, nullptr),
        };
        for (const char *field : {"day", "status", "name", "fee", "tags", "visit", "flag"}) {
            queries.push_back(store.orderedQuery(appointments, field));
            queries.push_back(store.orderedQuery(appointments, field, false));
        }
        for (const Query &query : queries) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3..%4")
                             .arg(query.field, query.ascending ? "asc" : "desc",
                                  query.lower.debugText(), query.upper.debugText())
                             .toStdString());
            const QuerySnapshot got = readQuery(store, query);
            QStringList ids;
            for (const auto &document : got.documents) {
                ids << document.id();
                // An id outside `documents` ends expectAnswers through ASSERT, since the encoding
                // comparison below would then be meaningless.
                ASSERT_TRUE(documents.contains(document.id()));
                // Comparing encodings rather than Values requires each field to come back with the
                // very same bytes, not merely an equal value.
                EXPECT_EQ(ValueCodec::encodeMap(*document.data().map()),
                          ValueCodec::encodeMap(documents.at(document.id())));
            }
            EXPECT_EQ(ids, expectedIds(query, documents));
        }
    }

    QTemporaryDir dir;
    QString path = dir.filePath("store.sqlite");
};

TEST_F(SqliteFieldIndex, AVersion2StoreMigratesAndAnswersAsBefore) {
    Documents documents = fixture();
    makeVersion2Store(path, documents);
    // The document bytes are read before the store is ever opened, to compare them after the
    // migration.
    const QStringList bytesBefore = Database(path).storedBytes();

    // Opening in Use mode migrates the version 2 file.
    auto store = open();
    ASSERT_TRUE(store);
    {
        Database db(path);
        // After migration the schema version reads 4, and the text-keyed field_index table no
        // longer exists.
        EXPECT_EQ(db.number("SELECT value FROM meta WHERE key = 'schema_version'"), 4);
        EXPECT_EQ(db.number("SELECT count(*) FROM sqlite_master WHERE name = 'field_index'"), 0);
        // The documents keep their exact bytes, and the audit trail its records.
        EXPECT_EQ(db.storedBytes(), bytesBefore);
        EXPECT_EQ(db.texts("SELECT actor || ' ' || document FROM audit"),
                  QStringList{"dr.rao appointments/a1"});
        // Every field version 2 had indexed stays indexed, with its rows.
        EXPECT_EQ(db.number("SELECT count(*) FROM index_fields"), 10);
    }
    EXPECT_EQ(indexProblems(path), QStringList());
    expectAnswers(*store, documents);

    // Writes over migrated rows replace them exactly.
    WriteBatch batch;
    // Merging text into a1's "status" changes its type and so its rank. Replacing a2 drops its
    // name, status and note, so those rows must go, and removing a3 must drop all of its rows.
    batch.set(store->document("appointments", "a1"), {{"status", "two"}}, SetMode::Merge);
    batch.set(store->document("appointments", "a2"), {{"day", at(12)}, {"fee", 1.5}});
    batch.remove(store->document("appointments", "a3"));
    commitBatch(*store, std::move(batch));
    // These lines apply the same three writes to the expected map.
    documents["a1"]["status"] = "two";
    documents["a2"] = {{"day", at(12)}, {"fee", 1.5}};
    documents.erase("a3");
    EXPECT_EQ(indexProblems(path), QStringList());
    expectAnswers(*store, documents);

    // Opened again, the migrated store is used as it is.
    store.reset();
    // Reopening in Read mode must use the migrated file as it stands and give the same answers.
    store = open(StoreOpenMode::Read);
    ASSERT_TRUE(store);
    expectAnswers(*store, documents);
}

TEST_F(SqliteFieldIndex, AFieldIsIndexedByItsFirstQueryAndKeptExactByEveryClient) {
    Documents documents;
    WriteBatch batch;
    auto first = open();
    ASSERT_TRUE(first);
    // This creates ids a00 to a39, zero-padded to two digits. The day is at(i % 24, i), so hour i
    // % 24 plus i minutes; for example, a03 falls at 3:03 and a04 at 4:04. For i = 0, 7, 14, 21,
    // 28 and 35 the day is text.
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
        Value::Map fields = {{"day", at(i % 24, i)}, {"status", i % 3}, {"name", "P" + id}};
        if (i % 7 == 0) {
            fields["day"] = QStringLiteral("later"); // not a timestamp: in no day range
        }
        batch.set(first->document("appointments", id), fields);
        documents[id] = fields;
    }
    commitBatch(*first, std::move(batch));
    // Another client that has written before any field was indexed.
    auto second = open();
    // The second client is opened and writes before any field is indexed. The check below shows
    // that writes alone create no index rows.
    ASSERT_TRUE(second);
    commitBatch(*second, std::move(WriteBatch().set(second->document("appointments", "b0"),
                                                    {{"day", at(3)}, {"status", 1}})));
    documents["b0"] = {{"day", at(3)}, {"status", 1}};
    {
        Database db(path);
        EXPECT_EQ(db.number("SELECT count(*) FROM field_index_value"), 0);
    }

    // A read-only client answers without the index, and does not make one.
    auto reader = open(StoreOpenMode::Read);
    // A Read-mode client must answer every query correctly while index_fields stays empty.
    ASSERT_TRUE(reader);
    expectAnswers(*reader, documents);
    EXPECT_EQ(Database(path).number("SELECT count(*) FROM index_fields"), 0);

    // The first query of a writing client indexes its field for the whole collection.
    const Query day = first->rangeQuery(first->collection("appointments"), "day", at(2), at(5));
    // A range query from a writing client creates the "day" index for the whole collection. Here
    // only the number of results is compared; the order is compared after the next write.
    EXPECT_EQ(readQuery(*first, day).documents.size(), size_t(expectedIds(day, documents).size()));
    EXPECT_EQ(Database(path).texts("SELECT name FROM index_fields"), QStringList{"day"});
    EXPECT_EQ(indexProblems(path), QStringList());

    // The other client learns of the new index at its next write, and writes its rows.
    commitBatch(*second,
                std::move(WriteBatch()
                              .set(second->document("appointments", "b1"), {{"day", at(4)}})
                              .set(second->document("appointments", "a03"),
                                   {{"day", at(2, 30)}, {"status", 2}}, SetMode::Merge)
                              .remove(second->document("appointments", "a04"))));
    // The second client opened before "day" was indexed, yet its write must add b1's row, move a03
    // from 3:03 to 2:30 and drop a04's row. An empty indexProblems shows that the index stays
    // exact.
    documents["b1"] = {{"day", at(4)}};
    documents["a03"]["day"] = at(2, 30);
    documents["a03"]["status"] = 2;
    documents.erase("a04");
    EXPECT_EQ(indexProblems(path), QStringList());
    EXPECT_EQ(
        [&] {
            QStringList ids;
            for (const auto &d : readQuery(*first, day).documents) {
                ids << d.id();
            }
            return ids;
        }(),
        expectedIds(day, documents));

    // A document whose bytes no longer read loses its rows when it is replaced.
    Database(path).exec("UPDATE documents SET data = x'ff00ff' WHERE id = 'a05'");
    // a05's stored bytes were just overwritten with bytes that no longer read. Replacing the
    // document must still remove its old "day" row, even though the old fields cannot be decoded
    // to find it. Afterwards a05 has only "status", so it needs no "day" row.
    commitBatch(*second, std::move(WriteBatch().set(second->document("appointments", "a05"),
                                                    {{"status", 0}})));
    documents["a05"] = {{"status", 0}};
    EXPECT_EQ(indexProblems(path), QStringList());

    // Both writing clients must answer identically after writes from each, and the index must
    // still match the documents.
    expectAnswers(*first, documents);
    expectAnswers(*second, documents);
    EXPECT_EQ(indexProblems(path), QStringList());
}

} // namespace
} // namespace vendara::test
