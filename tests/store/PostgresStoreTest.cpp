// What only a store shared by several tablets can show: clients with their own
// connections, lost connections, concurrent transforms, the schema and the credentials.

#include "PostgresTestDatabase.h"
#include "StoreConformanceFixture.h"
#include "support/ValuePrinter.h"

#include "model/Configuration.h"
#include "platform/base/Console.h"
#include "store/StoreFactory.h"
#include "store/postgres/PostgresIndexKey.h"
#include "store/postgres/PostgresSchema.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Console lines from any thread.
struct ConsoleCapture {
    // Static because the sink lambda captures nothing and may run on any thread; the mutex guards
    // every read and write of the lines, and two captures alive at once would share one list.
    static inline QMutex mutex;
    static inline QStringList lines;
    // Clears the earlier capture's lines before installing the sink, so counts start from this
    // construction.
    ConsoleCapture() {
        QMutexLocker lock(&mutex);
        lines.clear();
        Console::setSink([](const QString &line) {
            QMutexLocker lock(&mutex);
            lines << line;
        });
    }
    // The lines stay in the list after this; only the next capture's constructor clears them.
    ~ConsoleCapture() { Console::setSink(nullptr); }
    // Counts lines that begin with the prefix, so a message with details after a fixed opening
    // still counts once.
    int count(const QString &prefix) const {
        QMutexLocker lock(&mutex);
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const QString &l) { return l.startsWith(prefix); }));
    }
    // Returns a copy taken under the lock, so the caller can iterate while other threads keep
    // appending.
    QStringList all() const {
        QMutexLocker lock(&mutex);
        return lines;
    }
};

// Replays each snapshot's changes on the list before it. A lost or doubled change, or a
// wrong index, makes the replay differ from the snapshot.
::testing::AssertionResult changesReplay(const std::vector<QuerySnapshot> &snapshots) {
    // The replayed query result, starting empty, so the first snapshot's changes alone must build
    // its documents.
    std::vector<DocumentSnapshot> list;
    for (size_t s = 0; s < snapshots.size(); ++s) {
        for (const DocumentChange &c : snapshots[s].changes) {
            // A modified or removed document must sit at oldIndex with the same id, or the replay
            // fails.
            if (c.kind != DocumentChange::Added) {
                if (c.oldIndex < 0 || size_t(c.oldIndex) >= list.size() ||
                    list[size_t(c.oldIndex)].id() != c.document.id()) {
                    return ::testing::AssertionFailure()
                           << "snapshot " << s << ": no " << c.document.id().toStdString() << " at "
                           << c.oldIndex;
                }
                // A modification is replayed as an erase followed by an insert, so its newIndex is
                // read against the list with the old entry already gone.
                list.erase(list.begin() + c.oldIndex);
            }
            // An id already in the list would mean a doubled addition.
            if (c.kind != DocumentChange::Removed) {
                for (const auto &d : list) {
                    if (d.id() == c.document.id()) {
                        return ::testing::AssertionFailure()
                               << "snapshot " << s << ": " << c.document.id().toStdString()
                               << " added twice";
                    }
                }
                // newIndex may equal the list's size, which appends.
                if (c.newIndex < 0 || size_t(c.newIndex) > list.size()) {
                    return ::testing::AssertionFailure() << "snapshot " << s << ": bad index";
                }
                list.insert(list.begin() + c.newIndex, c.document);
            }
        }
        // Compared only after all of the snapshot's changes have been applied, since intermediate
        // states need not match anything.
        if (list != snapshots[s].documents) {
            return ::testing::AssertionFailure() << "snapshot " << s << " differs from its changes";
        }
        // Only the first snapshot may carry no changes, for example when the query starts out
        // empty; any later empty snapshot fails.
        if (s > 0 && snapshots[s].changes.empty()) {
            return ::testing::AssertionFailure() << "snapshot " << s << " has no changes";
        }
    }
    return ::testing::AssertionSuccess();
}

class PostgresStore : public ::testing::Test {
protected:
    void SetUp() override {
        // When this leaves database null, the test body is not expected to run, so SetUp stops
        // here.
        PostgresTestDatabase::createOrSkip(database);
        if (!database) {
            return;
        }
        // The fixture's own client; tests open further clients through database->open to act as
        // other tablets.
        store = database->open();
        ASSERT_TRUE(store);
    }

    // Blocks until the completion runs, failing on timeout or on any error, which is copied so it
    // can be reported after the callback returns.
    static bool write(DocumentStore &client,
                      const std::function<void(DocumentStore::WriteCompletion)> &call) {
        bool done = false;
        std::optional<StoreError> error;
        call([&](const StoreError *e) {
            done = true;
            if (e) {
                error = *e;
            }
        });
        const bool finished = waitUntil([&] { return done; });
        EXPECT_FALSE(error) << (error ? error->description.toStdString() : "");
        return finished && !error;
    }

    Query dayQuery(DocumentStore &client) {
        return client.rangeQuery(client.collection("appointments"), "appointment_date", at(0),
                                 at(24));
    }

    // Ends every connection to this test's database whose application name is `name`; returns
    // how many. Other tests' databases, which may have connections of the same name, are spared.
    int kill(const QString &name) {
        // A separate admin connection; pg_backend_pid() keeps it from killing itself.
        auto admin = database->connect();
        // count(*) over the terminated backends yields a single row holding how many connections
        // matched the name in this database.
        PostgresResult killed = admin->exec(
            "SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
            "WHERE application_name = $1::text AND datname = current_database() "
            "AND pid <> pg_backend_pid()) AS k",
            PostgresParams().text(name));
        EXPECT_TRUE(killed.ok()) << killed.error().toStdString();
        // Yields 0 on failure, after the EXPECT has already recorded it.
        return killed.ok() ? int(killed.integer(0, 0)) : 0;
    }

    std::unique_ptr<PostgresTestDatabase> database;
    std::unique_ptr<PostgresDocumentStore> store;
};

} // namespace

TEST_F(PostgresStore, ListenerSurvivesKilledConnectionsWithoutLosingOrRepeatingAChange) {
    ConsoleCapture console;
    // The application name is what kill("tablet-b") matches against.
    auto tablet = database->open(QStringLiteral("application_name=tablet-b"));
    ASSERT_TRUE(tablet);
    Recorder recorder;
    tablet->listen(&recorder, dayQuery(*tablet), recorder.callback());
    // Writing only after the first snapshot makes every later write a change the listener must
    // report.
    ASSERT_TRUE(waitUntil([&] { return !recorder.snapshots.empty(); }));

    // 500 writes of every kind: new documents, field changes, moves out of the day and back,
    // removals. The listening tablet's connections are killed twice along the way.
    for (int i = 0; i < 500; ++i) {
        // Forty ids, p0 to p39, are rewritten over and over; for example i = 97 touches p17.
        const DocumentRef ref = store->document("appointments", QStringLiteral("p%1").arg(i % 40));
        if (i == 150) {
            // At i = 150 the tablet has only listened, so exactly one connection of this name
            // exists.
            ASSERT_EQ(kill("tablet-b"), 1); // its listening connection
        }
        if (i == 300) {
            // The tablet's first write opens its writing connection, which the second kill then
            // counts.
            ASSERT_TRUE(write(*tablet, [&](auto done) {
                tablet->set(tablet->document("appointments", "from-b"),
                            {{"appointment_date", at(23)}}, DocumentStore::SetMode::Replace, done);
            }));
        }
        if (i == 350) {
            // Waiting for the first reconnect ensures the second kill hits a fresh listening
            // connection rather than one still being rebuilt.
            ASSERT_TRUE(waitUntil([&] { return console.count("Store connection restored") == 1; }));
            ASSERT_EQ(kill("tablet-b"), 2); // its listening and its writing connection
        }
        // The first 40 iterations create p0 to p39 inside the day; multiples of 97 (97, 194, 291,
        // 388, 485) recreate one with Replace.
        if (i < 40 || i % 97 == 0) {
            ASSERT_TRUE(write(*store, [&](auto done) {
                store->set(ref, {{"appointment_date", at(8, i % 40)}, {"n", i}},
                           DocumentStore::SetMode::Replace, done);
            }));
        } else if (i % 13 == 0) {
            // Checked before the multiples of 7, so i = 91, a multiple of both, removes.
            ASSERT_TRUE(write(*store, [&](auto done) { store->remove(ref, done); }));
        } else if (i % 7 == 0) {
            ASSERT_TRUE(write(*store, [&](auto done) {
                // Odd i passes 30 and even i passes 9; against dayQuery's at(0)..at(24), these are
                // the moves out of the day and back. For example i = 49 sends p9 to at(30, 49).
                store->set(ref, {{"appointment_date", at(i % 2 ? 30 : 9, i % 60)}, {"n", i}},
                           DocumentStore::SetMode::Merge, done);
            }));
        } else {
            ASSERT_TRUE(write(*store, [&](auto done) {
                store->set(ref, {{"n", i}}, DocumentStore::SetMode::Merge, done);
            }));
        }
    }
    // The tablet whose writing connection was killed writes again, and that lands.
    ASSERT_TRUE(write(*tablet, [&](auto done) {
        // Goes through the writing connection killed at i = 350, so it only lands if the tablet
        // reconnects for writes.
        tablet->update(tablet->document("appointments", "from-b"), {{"n", -1}}, done);
    }));

    // Read through the fixture's client, independent of the tablet whose view is being checked.
    const std::vector<DocumentSnapshot> truth = readQuery(*store, dayQuery(*store)).documents;
    ASSERT_FALSE(truth.empty());
    // Waits for the listener to converge, because notifications may trail the last write.
    EXPECT_TRUE(waitUntil([&] { return recorder.snapshots.back().documents == truth; }))
        << "listener has " << recorder.snapshots.back().documents.size() << ", store has "
        << truth.size();
    // Covers every snapshot, including those around both reconnects, so a change lost or delivered
    // twice by a reconnect fails here.
    EXPECT_TRUE(changesReplay(recorder.snapshots));
    EXPECT_TRUE(recorder.errors.empty());
    // Two kills should give exactly two losses and two restores.
    EXPECT_TRUE(waitUntil([&] { return console.count("Store connection restored") == 2; }));
    EXPECT_EQ(console.count("Store connection lost"), 2) << console.all().join('\n').toStdString();
}

TEST_F(PostgresStore, ConcurrentTransformsFromTwoClientsAllLand) {
    auto tablet = database->open();
    ASSERT_TRUE(tablet);
    // The seed holds -1, which the tablet removes later, and -2, which must survive.
    ASSERT_TRUE(write(*store, [&](auto done) {
        store->set(store->document("doctors", "d"), {{"favourite_drugs", Value::Array{-1, -2}}},
                   DocumentStore::SetMode::Replace, done);
    }));
    // Both clients queue all their transforms at once; the server interleaves them.
    int done = 0;
    for (int i = 0; i < 50; ++i) {
        for (DocumentStore *client : {static_cast<DocumentStore *>(store.get()),
                                      static_cast<DocumentStore *>(tablet.get())}) {
            // The store adds 0 to 49 and the tablet 1000 to 1049; since the ranges are disjoint,
            // the count of distinct values shows whether each union landed.
            const qint64 value = client == store.get() ? i : 1000 + i;
            client->update(client->document("doctors", "d"),
                           {{"favourite_drugs", arrayUnion({value})}}, [&](const StoreError *e) {
                               EXPECT_FALSE(e);
                               ++done;
                           });
        }
    }
    tablet->update(tablet->document("doctors", "d"), {{"favourite_drugs", arrayRemove({-1})}},
                   [&](const StoreError *e) {
                       EXPECT_FALSE(e);
                       ++done;
                   });
    // 50 unions from each client plus one removal gives 101 completions.
    ASSERT_TRUE(waitUntil([&] { return done == 101; }, 20000));

    const auto documents =
        readQuery(*store, store->collectionQuery(store->collection("doctors"))).documents;
    ASSERT_EQ(documents.size(), 1u);
    QSet<qint64> values;
    for (const Value &v : *documents[0].field("favourite_drugs")->array()) {
        values.insert(*v.toInteger());
    }
    // 100 added values plus the surviving -2 give 101; the removed -1 must be gone.
    EXPECT_EQ(values.size(), 101);
    EXPECT_TRUE(values.contains(-2));
    EXPECT_FALSE(values.contains(-1));
    // Every transform was its own committed step.
    auto check = database->connect();
    PostgresResult version = check->exec(
        "SELECT version FROM vendara_documents WHERE collection = 'doctors' AND id = 'd'");
    ASSERT_TRUE(version.ok());
    // The Replace set plus 101 transforms gives 102, which holds only if each transform raised the
    // version exactly once.
    EXPECT_EQ(version.integer(0, 0), 102);
}

TEST_F(PostgresStore, HostileNamesTravelThroughNotificationsVerbatim) {
    // Quotes, backslashes, commas and braces are the syntax of array literals and JSON;
    // NULL is a word there. Each must come back as written.
    const QStringList names = {
        "\"",       "\\",
        "a,b",      "{x}",
        "NULL",     "'; DROP TABLE vendara_documents; --",
        "$1",       "\\x41",
        "ü😀",       QString(256, QLatin1Char('q')),
        " spaced ",
    };
    auto tablet = database->open();
    ASSERT_TRUE(tablet);
    // The second collection name embeds a quote, a comma and a backslash, so collection names are
    // tested as hard as document ids.
    for (const QString &collection : {QStringLiteral("plain"), QStringLiteral("a\",\"b\\")}) {
        SCOPED_TRACE(collection.toStdString());
        Recorder recorder;
        // Orders by names[5], the SQL-injection text, used here as a field name.
        tablet->listen(&recorder, tablet->orderedQuery(tablet->collection(collection), names[5]),
                       recorder.callback());
        ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 1; }));
        for (const QString &name : names) {
            ASSERT_TRUE(write(*store, [&](auto done) {
                // Each document stores its own id under the names[5] field and also uses that id
                // as a field name, so ids, values and field names all travel through
                // notifications.
                store->set(store->document(collection, name), {{names[5], name}, {name, 1}},
                           DocumentStore::SetMode::Replace, done);
            }));
        }
        ASSERT_TRUE(waitUntil(
            [&] { return recorder.snapshots.back().documents.size() == size_t(names.size()); }));
        QSet<QString> seen;
        for (const auto &document : recorder.snapshots.back().documents) {
            seen.insert(document.id());
            EXPECT_EQ(*document.field(names[5]), Value(document.id()));
            EXPECT_TRUE(document.field(document.id()));
        }
        EXPECT_EQ(seen, QSet<QString>(names.begin(), names.end()));
        EXPECT_TRUE(changesReplay(recorder.snapshots));
    }
    // Nothing else was touched: the store's tables are the ones it made.
    auto check = database->connect();
    // The exact table list in the current schema shows that none of the names dropped or created a
    // table.
    PostgresResult tables =
        check->exec("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables "
                    "WHERE schemaname = current_schema()");
    ASSERT_TRUE(tables.ok());
    EXPECT_EQ(tables.text(0, 0),
              "vendara_accounts,vendara_audit,vendara_documents,vendara_field_index,"
              "vendara_indexed_fields,vendara_meta,vendara_write_keys");
}

TEST_F(PostgresStore, RangeAndOrderedQueriesUseTheFieldIndex) {
    int done = 0;
    // Twenty appointments share each first argument of at: i = 960 through 979 all get at(48,
    // ...), so the range at(48)..at(72) should hold i = 960 to 1439.
    for (int i = 0; i < 3000; ++i) {
        store->set(store->document("appointments", QStringLiteral("a%1").arg(i)),
                   {{"appointment_date", at(i / 20, i % 20)}, {"appointment_status", i % 5}},
                   DocumentStore::SetMode::Replace, [&](const StoreError *) { ++done; });
    }
    // A small catalog beside a busy year: the ordered query must not read the year.
    for (int i = 0; i < 30; ++i) {
        store->set(store->document("symptoms", QStringLiteral("s%1").arg(i)),
                   {{"region_id", i % 7}}, DocumentStore::SetMode::Replace,
                   [&](const StoreError *) { ++done; });
    }
    // 3000 appointments plus 30 symptoms.
    ASSERT_TRUE(waitUntil([&] { return done == 3030; }, 60000));
    // The first query on a field gives it its keys.
    EXPECT_EQ(readQuery(*store, store->orderedQuery(store->collection("symptoms"), "region_id"))
                  .documents.size(),
              30u);
    EXPECT_EQ(readQuery(*store, store->rangeQuery(store->collection("appointments"),
                                                  "appointment_date", at(0), at(1)))
                  .documents.size(),
              20u);
    auto check = database->connect();
    // Gives the planner current row counts so the EXPLAIN plans reflect this data.
    ASSERT_TRUE(check->exec("ANALYZE vendara_documents, vendara_field_index").ok());
    struct Case {
        const char *what;
        const char *sql;
        PostgresParams params;
    } cases[] = {
        {"day range", PostgresSql::SelectRange,
         PostgresParams()
             .text("appointments")
             .bytes("appointment_date")
             .bytes(PostgresIndexKey::of(at(48)))
             .bytes(PostgresIndexKey::of(at(72)))},
        {"ordered", PostgresSql::SelectOrderedAscending,
         PostgresParams().text("symptoms").bytes("region_id")},
        {"ordered descending", PostgresSql::SelectOrderedDescending,
         PostgresParams().text("symptoms").bytes("region_id")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray explain = QByteArray("EXPLAIN ") + c.sql;
        PostgresResult plan = check->exec(explain.constData(), c.params);
        ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
        QString text;
        for (int row = 0; row < plan.rows(); ++row) {
            text += plan.text(row, 0) + QLatin1Char('\n');
        }
        // The plan must use the vendara_field_index_key index and never scan the whole field index
        // table.
        EXPECT_TRUE(text.contains("vendara_field_index_key")) << text.toStdString();
        EXPECT_FALSE(text.contains("Seq Scan on vendara_field_index")) << text.toStdString();
    }
    // And the day comes back exact: the 24 hours of day 3 at 20 an hour, in time order.
    const auto documents = readQuery(*store, store->rangeQuery(store->collection("appointments"),
                                                               "appointment_date", at(48), at(72)))
                               .documents;
    // 24 values of the first argument times 20 each gives 480, from a960 (960 / 20 = 48) to a1439
    // (1439 / 20 = 71), in time order rather than string order of ids.
    ASSERT_EQ(documents.size(), 480u);
    EXPECT_EQ(documents.front().id(), "a960");
    EXPECT_EQ(documents.back().id(), "a1439");
}

TEST_F(PostgresStore, SchemaMustBeThereAndNotNewer) {
    // The cases run in order on one database and build on each other: the second Initialize case
    // still sees the '99' set just before it, and the last drops the table after the version was
    // set to '0'.
    struct Case {
        const char *what;
        const char *sql; // run on the database before opening
        StoreOpenMode mode;
        const char *error; // part of the one-line error; nullptr when it opens
    } cases[] = {
        {"current schema", nullptr, StoreOpenMode::Use, nullptr},
        {"init again changes nothing", nullptr, StoreOpenMode::Initialize, nullptr},
        {"newer schema", "UPDATE vendara_meta SET value = '99'", StoreOpenMode::Use, "newer"},
        {"newer schema is not migrated back", nullptr, StoreOpenMode::Initialize, "newer"},
        {"older schema", "UPDATE vendara_meta SET value = '0'", StoreOpenMode::Use,
         "vendara-admin init"},
        {"no schema", "DROP TABLE vendara_meta", StoreOpenMode::Use, "vendara-admin init"},
    };
    // Drops the fixture's client before the cases change the schema under it.
    store.reset();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sql) {
            ASSERT_TRUE(database->connect()->exec(c.sql).ok());
        }
        QString error;
        auto client = PostgresDocumentStore::open(
            PostgresTestDatabase::settingsFor(database->url()), c.mode, &error);
        if (!c.error) {
            EXPECT_TRUE(client) << error.toStdString();
        } else {
            EXPECT_FALSE(client);
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
            // The error must fit on one line.
            EXPECT_FALSE(error.contains('\n'));
        }
    }
}

TEST_F(PostgresStore, PasswordComesFromTheEnvironmentOrAPrivateFileAndIsNeverShown) {
    // The real password, taken from the environment the test runs in.
    const QByteArray password = qgetenv("VENDARA_TEST_POSTGRES_PASSWORD");
    QTemporaryDir dir;
    const QString secretFile = dir.filePath("store_password");
    const QString configFile = dir.filePath("vendara.conf");
    {
        QFile file(secretFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written with a trailing newline, which the private-file case must still accept in order
        // to open.
        file.write(password + "\n");
    }
    Configuration configuration(configFile);
    ASSERT_TRUE(configuration.setValue("store_password_file", secretFile));
    const QString url = database->url();
    QString withPassword = url;
    // Puts the password into the URL's user part; this works only if the URL contains "vendara@".
    withPassword.replace("vendara@", "vendara:" + QString::fromUtf8(password) + "@");

    struct Case {
        const char *what;
        QString url;
        QByteArray environment;
        QFile::Permissions filePermissions;
        bool opens;
        const char *error;
    } cases[] = {
        {"from the environment", url, password, QFile::ReadOwner, true, nullptr},
        {"from a private file", url, {}, QFile::ReadOwner | QFile::WriteOwner, true, nullptr},
        {"file others can read", url, {}, QFile::ReadOwner | QFile::ReadOther, false, "chmod 600"},
        {"wrong password", url, "wrong-" + password, QFile::ReadOwner, false, "password"},
        {"password in the URL", withPassword, password, QFile::ReadOwner, false, "must not carry"},
        {"password as a URL option", url + "?password=" + password, password, QFile::ReadOwner,
         false, "must not carry"},
        // Connection options come from the URL: this server offers no TLS.
        {"TLS demanded by the URL", url + "?sslmode=require", password, QFile::ReadOwner, false,
         "SSL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleCapture console;
        // Set for every case, since the third case needs a file others can read and expects an
        // error mentioning chmod 600.
        QFile::setPermissions(secretFile, c.filePermissions);
        // With no environment value, the password can only come from the file named in the
        // configuration.
        if (c.environment.isEmpty()) {
            qunsetenv("VENDARA_STORE_PASSWORD");
        } else {
            qputenv("VENDARA_STORE_PASSWORD", c.environment);
        }
        QString error;
        auto client = openDocumentStore(c.url, configuration, &error);
        // Unset immediately so no later case or test inherits it.
        qunsetenv("VENDARA_STORE_PASSWORD");
        EXPECT_EQ(client != nullptr, c.opens) << error.toStdString();
        if (c.error) {
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        }
        if (client) {
            EXPECT_EQ(client->backendName(), "postgres");
            bool done = false;
            // A finished read shows that the client really reached the server, not just that it
            // was constructed.
            client->getDocuments(client->collectionQuery(client->collection("x")),
                                 [&](const QuerySnapshot *s, const StoreError *) { done = s; });
            EXPECT_TRUE(waitUntil([&] { return done; }));
        }
        client.reset();
        // Neither the error nor any console line may contain the password, whether or not the case
        // opened.
        EXPECT_FALSE(error.contains(QString::fromUtf8(password)));
        for (const QString &line : console.all()) {
            EXPECT_FALSE(line.contains(QString::fromUtf8(password))) << line.toStdString();
        }
    }
}

TEST_F(PostgresStore, ChangesMadeBehindTheStoresBackReachListeners) {
    for (const char *id : {"a", "b", "c"}) {
        ASSERT_TRUE(write(*store, [&](auto done) {
            store->set(store->document("appointments", id), {{"appointment_date", at(9)}},
                       DocumentStore::SetMode::Replace, done);
        }));
    }
    Recorder recorder;
    store->listen(&recorder, dayQuery(*store), recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() == 1; }));
    // Raw SQL on a separate connection bypasses the store, as a hand edit would.
    auto sql = database->connect();
    struct Step {
        const char *what;
        const char *sql;
        QStringList ids;
    } steps[] = {
        {"renamed by hand",
         "UPDATE vendara_documents SET id = 'z' WHERE id = 'a'",
         {"b", "c", "z"}},
        {"deleted by hand", "DELETE FROM vendara_documents WHERE id = 'b'", {"c", "z"}},
        {"emptied by hand", "TRUNCATE vendara_documents CASCADE", {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        // Each step must produce at least one new snapshot beyond those already recorded.
        const size_t before = recorder.snapshots.size();
        ASSERT_TRUE(sql->exec(step.sql).ok()) << sql->lastError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return recorder.snapshots.size() > before; }));
        QStringList ids;
        for (const auto &document : recorder.snapshots.back().documents) {
            ids << document.id();
        }
        EXPECT_EQ(ids, step.ids);
    }
    // The hand edits must still arrive as consistent changes, not just as correct final lists.
    EXPECT_TRUE(changesReplay(recorder.snapshots));
}
