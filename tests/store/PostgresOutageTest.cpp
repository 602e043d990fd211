// Tablets whose shared store goes away and comes back: their changes wait in the outbox, show
// at once, survive a restart of the app and land exactly once, in order.

#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"
#include "support/ValuePrinter.h"

#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"
#include "store/postgres/PostgresDocumentStore.h"
#include "store/postgres/PostgresSchema.h"

#include <QMap>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Captures Console output for as long as one instance lives. Construction clears the shared list
// and installs a sink that appends each line, and destruction removes the sink. The members are
// static so the captureless sink lambda can reach them, and the sink and matching() share one
// mutex so reads never overlap an append. A second live instance would clear the list and replace
// the sink.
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

// Serves as the owner object passed to listen() and keeps a copy of each delivered snapshot.
// Deliveries with an error and no snapshot are dropped, so last() stays null until the first real
// snapshot arrives.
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
        // Without a server URL the test is skipped before any member is set.
        if (!PrivatePostgres::available()) {
            GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
        }
        // PrivatePostgres is a server this test can stop() and start(), which is how the outages
        // below happen.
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

    // A one-shot read through getDocuments that waits up to ten seconds for its callback. The
    // result is empty when an error, a missing snapshot or a timeout occurs.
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
    // With i = 2 this sets items/A-2 to {client A, n 2}; with i = 0 or 1 it appends i to
    // clients/A's log and sets last to i. The values are distinct and appended in order, so the
    // final log shows the order in which the updates landed.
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
    // Each tablet first creates its clients document with an empty log and waits for the commit.
    // Later updates need an existing document: an update of a missing one is refused, as the
    // second test shows.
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

    // next is shared, so each call continues where the last stopped. For example, writeUpTo(*a,
    // 80) writes i = 0 to 79 for both tablets, interleaved. clientA is passed in because tablet A
    // is replaced by a reopened store partway through.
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
    // The server stops shortly after the first eighty, so some of those writes are cut off in
    // flight and must be replayed.
    settle(20);
    ASSERT_TRUE(server->stop());
    writeUpTo(*a, 150);
    // While the store is gone, tablet A shows its own new items at once, flagged.
    ASSERT_TRUE(waitUntil([&] {
        // A-146 is an item (146 % 3 == 2) written between 80 and 149, while the store is down, so
        // only tablet A's local copy can show it.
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
    // A waiting count of at least one in a freshly opened store means the outbox was read back
    // from dataA's file.
    EXPECT_GE(a->syncStatus().waiting, 1);
    // Writes 150 to 199 still happen offline on the reopened tablet; 200 to 249 happen after the
    // server starts again.
    writeUpTo(*a, 200);
    settle(300);
    ASSERT_TRUE(server->start());
    writeUpTo(*a, PerClient);

    Listener after;
    a->listen(&after, items, after.callback());
    ASSERT_TRUE(waitUntil(
        [&] {
            // SyncStatus{true, 0} means reachable with nothing waiting; both tablets have to drain
            // within thirty seconds.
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
        // Of i = 0 to 249, the 83 values with i % 3 == 2 are items, leaving 167 updates. The log
        // holds those 167 values in order, and the row's version is 1 + 167 = 168. Since 249 % 3
        // == 0, last is 249.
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
    // Each tablet wrote 250 / 3 = 83 items, so 166 in all.
    EXPECT_EQ(truth.size(), size_t(2 * (PerClient / 3)));
    PostgresResult keys = check.exec("SELECT count(*) FROM vendara_write_keys");
    ASSERT_TRUE(keys.ok());
    // Each tablet wrote 250 times through write() plus one initial set, giving 251 keys each; one
    // key per write means no write was applied twice.
    EXPECT_EQ(keys.integer(0, 0), 2 * (PerClient + 1));

    // The watcher and the restarted tablet converge on the store, nothing left pending.
    EXPECT_TRUE(waitUntil([&] { return watcher.last()->documents == truth; }, 10000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return after.last() && after.last()->documents == truth &&
                   !after.last()->hasPendingWrites;
        },
        10000));
    // The outage must be logged, while a refusal line (the kind the next test expects) must not
    // appear.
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
    // Single-document listens deliver a DocumentSnapshot, which is wrapped in a one-document
    // QuerySnapshot so Listener's last() can be reused.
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
    // visit-2 was never created, so this update is queued against a document the store does not
    // have.
    a->update(a->document("appointments", "visit-2"), {{"notes", "never existed"}});
    ASSERT_TRUE(waitUntil([&] {
        const DocumentSnapshot &d = shown.last()->documents[0];
        return d.hasPendingWrites() && *d.field("notes") == Value("written offline");
    }));
    // The app is closed; the store comes back; another tablet deletes the visit meanwhile.
    a.reset();
    ASSERT_TRUE(server->start());
    // The store restarted, so a fresh direct client is opened in Use mode (the schema already
    // exists) to delete visit-1 before the tablet returns.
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
    // Both queued updates now target missing documents. Each refusal is emitted once, in the order
    // the changes were made.
    ASSERT_TRUE(waitUntil([&] { return refused.size() == 2; }, 15000));
    EXPECT_TRUE(refused[0].contains("appointments/visit-1")) << refused[0].toStdString();
    EXPECT_TRUE(refused[1].contains("appointments/visit-2")) << refused[1].toStdString();
    EXPECT_EQ(console.matching("refused by the store").size(), 2);
    EXPECT_TRUE(waitUntil([&] { return a->syncStatus() == SyncStatus{true, 0}; }));
    // Reported once: the outbox is empty afterwards, and nothing was written.
    a.reset();
    // The outbox being empty after another reopen shows the refused changes were removed, not kept
    // for retry; the empty collection shows the updates created nothing.
    a = tablet(data);
    EXPECT_EQ(a->syncStatus().waiting, 0);
    EXPECT_TRUE(read(*direct, direct->collectionQuery(direct->collection("appointments"))).empty());
}

namespace {

// A listener that also counts errors and replays every delivery's changes, as a screen that
// applies them one by one does.
class Replaying : public QObject {
public:
    // Mirrors a screen that applies only the changes each delivery reports. applied is what that
    // screen would show, and at the end it should equal the snapshot's full document list.
    std::vector<QuerySnapshot> snapshots;
    std::vector<StoreError> errors;
    QMap<QString, Value> applied;
    QStringList faults; // changes that do not fit what the listener already had

    DocumentStore::QueryCallback callback() {
        return [this](const QuerySnapshot *snapshot, const StoreError *error) {
            if (error) {
                errors.push_back(*error);
                return;
            }
            snapshots.push_back(*snapshot);
            for (const DocumentChange &change : snapshot->changes) {
                const QString id = change.document.id();
                const bool had = applied.contains(id);
                // An Added for an id already applied, or a Modified or Removed for one not yet
                // applied, is recorded as a fault.
                if (change.kind == DocumentChange::Added ? had : !had) {
                    faults << QStringLiteral("%1 %2").arg(int(change.kind)).arg(id);
                }
                if (change.kind == DocumentChange::Removed) {
                    applied.remove(id);
                } else {
                    applied.insert(id, change.document.data());
                }
            }
        };
    }
    const QuerySnapshot *last() const { return snapshots.empty() ? nullptr : &snapshots.back(); }
    // Needs at least one snapshot: last() is dereferenced without a check.
    QMap<QString, Value> lastDocuments() const {
        QMap<QString, Value> documents;
        for (const DocumentSnapshot &document : last()->documents) {
            documents.insert(document.id(), document.data());
        }
        return documents;
    }
};

} // namespace

TEST_F(PostgresOutage, AListenerStartedOfflineShowsTheTabletsCopyUntilTheStoreIsBack) {
    Lines console;
    // Only values from 100 to 200 in "date" match, so three of the four visits below are in the
    // day.
    const Query day = direct->rangeQuery(direct->collection("appointments"), "date",
                                         Value(qint64(100)), Value(qint64(200)));
    auto visit = [&](const QString &id) { return direct->document("appointments", id); };
    auto commitDirect = [&](WriteBatch batch) {
        bool done = false;
        direct->commit(std::move(batch), [&](const StoreError *e) {
            EXPECT_FALSE(e) << (e ? e->description.toStdString() : "");
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    };
    WriteBatch clinicDay;
    clinicDay.set(visit("asha"), {{"date", 110}, {"name", "Asha"}});
    clinicDay.set(visit("bala"), {{"date", 120}, {"name", "Bala"}});
    clinicDay.set(visit("chitra"), {{"date", 130}, {"name", "Chitra"}});
    clinicDay.set(visit("later"), {{"date", 250}, {"name", "Later"}});
    commitDirect(std::move(clinicDay));

    // The doctor's tablet shows the day while the store is up; the app is closed.
    QTemporaryDir data;
    // Every store opened here shares this data folder's outbox and listener cache; only the
    // settings and the actor vary.
    const QString cacheFile = data.filePath("listener-cache.sqlite");
    auto opened = [&](const PostgresSettings &settings, const QString &actor) {
        QString error;
        auto store = PostgresDocumentStore::open(settings, StoreOpenMode::Use, &error,
                                                 data.filePath("outbox.sqlite"), cacheFile);
        EXPECT_TRUE(store) << error.toStdString();
        if (store) {
            store->setActor(actor);
        }
        return store;
    };
    {
        // Inside this block the tablet shows the day online and stores it in its cache; leaving
        // the block closes the store.
        auto a = opened(server->settings(), "doctor-1");
        ASSERT_TRUE(a);
        Replaying online;
        a->listen(&online, day, online.callback());
        bool chitraShown = false;
        a->listen(&online, visit("chitra"),
                  [&](const DocumentSnapshot *document, const StoreError *) {
                      chitraShown = document && document->exists();
                  });
        ASSERT_TRUE(waitUntil(
            [&] { return online.last() && online.last()->documents.size() == 3 && chitraShown; }));
        EXPECT_FALSE(online.last()->isFromCache);
    }
    // 0600 leaves the cached copy readable and writable by its owner only.
    EXPECT_EQ(PrivateFiles::mode(cacheFile), 0600);

    // The clinic goes on: Bala's visit moves to another day and Devi's comes.
    WriteBatch moved;
    // After the tablet closed, bala moves out of the range and devi comes in. The store's day
    // becomes asha, chitra and devi, which the cache has not seen.
    moved.update(visit("bala"), {{"date", 300}});
    moved.set(visit("devi"), {{"date", 140}, {"name", "Devi"}});
    commitDirect(std::move(moved));
    ASSERT_TRUE(server->stop());

    // Another doctor on this tablet, or this tablet at another clinic: nothing of the copy.
    QUrl otherClinicUrl(server->settings().url);
    otherClinicUrl.setPath(QStringLiteral("/another_clinic"));
    PostgresSettings otherClinic = server->settings();
    otherClinic.url = otherClinicUrl.toString();
    // The copy serves only the actor who made it at the same store URL. Both a different doctor
    // and a different database get an Unavailable error and no snapshot.
    for (const auto &[settings, actor] : {std::pair{server->settings(), QStringLiteral("doctor-2")},
                                          std::pair{otherClinic, QStringLiteral("doctor-1")}}) {
        SCOPED_TRACE(actor.toStdString() + " at " + settings.url.toStdString());
        auto other = opened(settings, actor);
        ASSERT_TRUE(other);
        Replaying shown;
        other->listen(&shown, day, shown.callback());
        EXPECT_TRUE(waitUntil([&] { return !shown.errors.empty(); }, 5000));
        settle(200);
        EXPECT_TRUE(shown.snapshots.empty());
        EXPECT_EQ(shown.errors[0].code, StoreError::Code::Unavailable);
    }

    // The app starts again while the store is away; the doctor renames a visit.
    auto a = opened(server->settings(), "doctor-1");
    ASSERT_TRUE(a);
    // The rename is queued before the listen starts, so the first cached snapshot already has it
    // laid over.
    a->update(visit("asha"), {{"name", "Asha K"}});
    Replaying offline;
    a->listen(&offline, day, offline.callback());
    DocumentSnapshot chitra;
    QObject chitraOwner;
    a->listen(&chitraOwner, visit("chitra"),
              [&](const DocumentSnapshot *document, const StoreError *) {
                  if (document) {
                      chitra = *document;
                  }
              });
    // At once: the day as the tablet last had it, with the waiting change laid over.
    ASSERT_TRUE(waitUntil([&] { return offline.last() != nullptr; }, 1000));
    {
        const QuerySnapshot &first = *offline.last();
        EXPECT_TRUE(first.isFromCache);
        EXPECT_TRUE(first.hasPendingWrites);
        // The copy is stale on purpose: bala is still there and devi is missing. Only asha carries
        // a pending write.
        ASSERT_EQ(first.documents.size(), 3u);
        EXPECT_EQ(first.documents[0].id(), "asha");
        EXPECT_EQ(*first.documents[0].field("name"), Value("Asha K"));
        EXPECT_TRUE(first.documents[0].hasPendingWrites());
        EXPECT_EQ(first.documents[1].id(), "bala");
        EXPECT_FALSE(first.documents[1].hasPendingWrites());
        EXPECT_EQ(first.documents[2].id(), "chitra");
    }
    EXPECT_TRUE(offline.errors.empty()) << offline.errors[0].description.toStdString();
    ASSERT_TRUE(waitUntil([&] { return chitra.exists(); }, 1000));
    EXPECT_TRUE(chitra.isFromCache());
    EXPECT_EQ(*chitra.field("name"), Value("Chitra"));

    // The store is back: its own results replace the copy, told as changes from it.
    ASSERT_TRUE(server->start());
    // Once reachable, the listener needs a snapshot from the store with asha's rename landed. The
    // cached view is corrected through reported changes (bala gone, devi added), which Replaying
    // checks for consistency.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QuerySnapshot *last = offline.last();
            return last && !last->isFromCache && !last->hasPendingWrites;
        },
        30000));
    const std::vector<DocumentSnapshot> truth = read(*direct, day);
    ASSERT_EQ(truth.size(), 3u);
    EXPECT_EQ(offline.last()->documents, truth);
    EXPECT_EQ(offline.applied, offline.lastDocuments());
    EXPECT_TRUE(offline.faults.isEmpty()) << offline.faults.join(", ").toStdString();
    EXPECT_TRUE(offline.errors.empty());
    EXPECT_TRUE(waitUntil([&] { return !chitra.isFromCache(); }, 10000));

    // And the copy is now the store's day.
    a.reset();
    // With the store stopped again, a fresh listener shows the cache, which now matches what the
    // store last returned, including devi and the rename.
    ASSERT_TRUE(server->stop());
    a = opened(server->settings(), "doctor-1");
    Replaying again;
    a->listen(&again, day, again.callback());
    ASSERT_TRUE(waitUntil([&] { return again.last() != nullptr; }, 1000));
    EXPECT_TRUE(again.last()->isFromCache);
    EXPECT_EQ(again.last()->documents, truth);
}
