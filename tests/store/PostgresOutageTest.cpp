// Tablets whose shared store goes away and comes back: their changes wait in the outbox, show
// at once, survive a restart of the app and land exactly once, in order.

#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"
#include "support/ValuePrinter.h"

#include "platform/Console.h"
#include "store/PostgresDocumentStore.h"
#include "store/PostgresSchema.h"

#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

struct Lines {
    static inline QMutex mutex;
    static inline QStringList lines;
    Lines() {
        QMutexLocker lock(&mutex);
        lines.clear();
        Console::setSink([](const QString &line) {
            QMutexLocker lock(&mutex);
            lines << line;
        });
    }
    ~Lines() { Console::setSink(nullptr); }
    QStringList matching(const QString &part) const {
        QMutexLocker lock(&mutex);
        return lines.filter(part);
    }
};

class Listener : public QObject {
public:
    std::vector<QuerySnapshot> snapshots;
    DocumentStore::QueryCallback callback() {
        return [this](const QuerySnapshot *snapshot, const StoreError *) {
            if (snapshot) {
                snapshots.push_back(*snapshot);
            }
        };
    }
    const QuerySnapshot *last() const { return snapshots.empty() ? nullptr : &snapshots.back(); }
};

class PostgresOutage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivatePostgres::available()) {
            GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
        }
        server = std::make_unique<PrivatePostgres>();
        ASSERT_TRUE(server->ready());
        QString error;
        // The admin tool's kind of client: no outbox; it makes the schema.
        direct = PostgresDocumentStore::open(server->settings(), StoreOpenMode::Initialize, &error);
        ASSERT_TRUE(direct) << error.toStdString();
    }

    // A tablet: a client with its outbox in its own data folder.
    std::unique_ptr<PostgresDocumentStore> tablet(const QTemporaryDir &data) {
        QString error;
        auto store = PostgresDocumentStore::open(server->settings(), StoreOpenMode::Use, &error,
                                                 data.filePath("outbox.sqlite"));
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    std::vector<DocumentSnapshot> read(DocumentStore &client, const Query &query) {
        std::vector<DocumentSnapshot> documents;
        bool done = false;
        client.getDocuments(query, [&](const QuerySnapshot *snapshot, const StoreError *error) {
            EXPECT_FALSE(error) << (error ? error->description.toStdString() : "");
            if (snapshot) {
                documents = snapshot->documents;
            }
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 10000));
        return documents;
    }

    std::unique_ptr<PrivatePostgres> server;
    std::unique_ptr<PostgresDocumentStore> direct;
};

// Write i of a client: mostly a step on the client's own log (an array union and a counter),
// every third a document of its own.
void write(DocumentStore &client, const QString &name, int i) {
    if (i % 3 == 2) {
        client.set(client.document("items", QStringLiteral("%1-%2").arg(name).arg(i)),
                   {{"client", name}, {"n", i}});
    } else {
        client.update(client.document("clients", name),
                      {{"log", arrayUnion({Value(qint64(i))})}, {"last", i}});
    }
}

} // namespace

TEST_F(PostgresOutage, WritesFromTwoTabletsLandExactlyOnceInOrderThroughAnOutageAndARestart) {
    Lines console;
    QTemporaryDir dataA, dataB;
    auto a = tablet(dataA);
    auto b = tablet(dataB);
    ASSERT_TRUE(a && b);
    for (DocumentStore *client :
         {static_cast<DocumentStore *>(a.get()), static_cast<DocumentStore *>(b.get())}) {
        const QString name = client == a.get() ? "A" : "B";
        bool done = false;
        client->set(client->document("clients", name), {{"log", Value::Array{}}},
                    DocumentStore::SetMode::Replace, [&](const StoreError *e) {
                        EXPECT_FALSE(e);
                        done = true;
                    });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // The third client watches; tablet A watches its own items.
    Listener watcher, own;
    const Query items = direct->collectionQuery(direct->collection("items"));
    direct->listen(&watcher, items, watcher.callback());
    a->listen(&own, items, own.callback());
    ASSERT_TRUE(waitUntil([&] { return watcher.last() && own.last(); }));

    constexpr int PerClient = 250;
    int next = 0;
    auto writeUpTo = [&](DocumentStore &clientA, int end) {
        for (; next < end; ++next) {
            write(clientA, "A", next);
            write(*b, "B", next);
        }
    };
    // Online, not waited for: some land before the outage, some are cut off by it.
    writeUpTo(*a, 80);
    settle(20);
    ASSERT_TRUE(server->stop());
    writeUpTo(*a, 150);
    // While the store is gone, tablet A shows its own new items at once, flagged.
    ASSERT_TRUE(waitUntil([&] {
        return own.last()->hasPendingWrites &&
               std::any_of(own.last()->documents.begin(), own.last()->documents.end(),
                           [](const DocumentSnapshot &d) {
                               return d.id() == "A-146" && d.hasPendingWrites();
                           });
    }));
    EXPECT_TRUE(waitUntil([&] { return !a->syncStatus().reachable; }));
    EXPECT_GT(a->syncStatus().waiting, 0);
    // Tablet A's app is closed and opened again in the middle of the outage.
    a.reset();
    a = tablet(dataA);
    ASSERT_TRUE(a);
    EXPECT_GE(a->syncStatus().waiting, 1);
    writeUpTo(*a, 200);
    settle(300);
    ASSERT_TRUE(server->start());
    writeUpTo(*a, PerClient);

    Listener after;
    a->listen(&after, items, after.callback());
    ASSERT_TRUE(waitUntil(
        [&] {
            return a->syncStatus() == SyncStatus{true, 0} && b->syncStatus() == SyncStatus{true, 0};
        },
        30000))
        << a->syncStatus().waiting << " and " << b->syncStatus().waiting << " still waiting";

    // Every write landed once, in the order each tablet made it.
    auto check = PostgresConnection(server->settings());
    QString error;
    ASSERT_TRUE(check.open(&error)) << error.toStdString();
    for (const QString name : {"A", "B"}) {
        SCOPED_TRACE(name.toStdString());
        Value::Array log;
        int updates = 0;
        for (int i = 0; i < PerClient; ++i) {
            if (i % 3 != 2) {
                log.push_back(Value(qint64(i)));
                ++updates;
            }
        }
        const auto clients = read(*direct, direct->collectionQuery(direct->collection("clients")));
        auto mine = std::find_if(clients.begin(), clients.end(),
                                 [&](const DocumentSnapshot &d) { return d.id() == name; });
        ASSERT_NE(mine, clients.end());
        EXPECT_EQ(*mine->field("log"), Value(log));
        EXPECT_EQ(*mine->field("last"), Value(qint64(PerClient - 1)));
        // The row's version counts committed writes: one set, then each update once.
        PostgresResult version =
            check.exec("SELECT version FROM vendara_documents WHERE collection = 'clients' AND "
                       "id = $1::text",
                       PostgresParams().text(name));
        ASSERT_TRUE(version.ok() && version.rows() == 1);
        EXPECT_EQ(version.integer(0, 0), 1 + updates);
    }
    const auto truth = read(*direct, items);
    EXPECT_EQ(truth.size(), size_t(2 * (PerClient / 3)));
    PostgresResult keys = check.exec("SELECT count(*) FROM vendara_write_keys");
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys.integer(0, 0), 2 * (PerClient + 1));

    // The watcher and the restarted tablet converge on the store, nothing left pending.
    EXPECT_TRUE(waitUntil([&] { return watcher.last()->documents == truth; }, 10000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return after.last() && after.last()->documents == truth &&
                   !after.last()->hasPendingWrites;
        },
        10000));
    EXPECT_FALSE(console.matching("Store connection lost").isEmpty());
    EXPECT_TRUE(console.matching("refused by the store").isEmpty())
        << console.matching("refused by the store").join('\n').toStdString();
}

TEST_F(PostgresOutage, AChangeTheStoreRefusesOnReplayIsReportedNotDropped) {
    Lines console;
    const DocumentRef visit{"appointments", "visit-1"};
    bool done = false;
    direct->set(visit, {{"notes", "first"}}, DocumentStore::SetMode::Replace,
                [&](const StoreError *) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));

    QTemporaryDir data;
    auto a = tablet(data);
    ASSERT_TRUE(a);
    Listener shown;
    a->listen(&shown, visit, [&](const DocumentSnapshot *document, const StoreError *) {
        if (document) {
            QuerySnapshot snapshot;
            snapshot.documents = {*document};
            shown.snapshots.push_back(snapshot);
        }
    });
    ASSERT_TRUE(waitUntil([&] { return shown.last(); }));
    ASSERT_TRUE(server->stop());
    a->update(visit, {{"notes", "written offline"}});
    a->update(a->document("appointments", "visit-2"), {{"notes", "never existed"}});
    ASSERT_TRUE(waitUntil([&] {
        const DocumentSnapshot &d = shown.last()->documents[0];
        return d.hasPendingWrites() && *d.field("notes") == Value("written offline");
    }));
    // The app is closed; the store comes back; another tablet deletes the visit meanwhile.
    a.reset();
    ASSERT_TRUE(server->start());
    direct.reset();
    QString error;
    direct = PostgresDocumentStore::open(server->settings(), StoreOpenMode::Use, &error);
    ASSERT_TRUE(direct) << error.toStdString();
    done = false;
    direct->remove(visit, [&](const StoreError *) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000));

    a = tablet(data);
    ASSERT_TRUE(a);
    QStringList refused;
    QObject::connect(a.get(), &DocumentStore::writeRefused,
                     [&](const QString &message) { refused << message; });
    ASSERT_TRUE(waitUntil([&] { return refused.size() == 2; }, 15000));
    EXPECT_TRUE(refused[0].contains("appointments/visit-1")) << refused[0].toStdString();
    EXPECT_TRUE(refused[1].contains("appointments/visit-2")) << refused[1].toStdString();
    EXPECT_EQ(console.matching("refused by the store").size(), 2);
    EXPECT_TRUE(waitUntil([&] { return a->syncStatus() == SyncStatus{true, 0}; }));
    // Reported once: the outbox is empty afterwards, and nothing was written.
    a.reset();
    a = tablet(data);
    EXPECT_EQ(a->syncStatus().waiting, 0);
    EXPECT_TRUE(read(*direct, direct->collectionQuery(direct->collection("appointments"))).empty());
}
