// A client holding a lock, or a statement that runs too long, must not hang a store client:
// every statement waits a bounded time and then fails with one clear "store busy" error.

#include "PostgresTestDatabase.h"
#include "support/TestSupport.h"

#include "model/Configuration.h"
#include "platform/base/Console.h"
#include "store/StoreFactory.h"
#include "store/postgres/PostgresAccountStore.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

class PostgresTimeouts : public ::testing::Test {
protected:
    void SetUp() override {
        // createOrSkip can only return from itself when it skips or fails, so SetUp must check for
        // a null database here before going on.
        PostgresTestDatabase::createOrSkip(database);
        if (!database) {
            return;
        }
        // The first open of a test database passes Initialize and creates the tables. Every later
        // open passes Use, so the lock statements in the tests find vendara_documents already
        // there.
        auto first = database->open(); // creates the schema
        ASSERT_TRUE(first);
        // write returns an empty optional on success, hence ASSERT_FALSE. The row a1 with
        // patient_name Meera is what the reads behind a row lock expect to see later.
        ASSERT_FALSE(write(*first, [&](auto done) {
            first->set(first->document("appointments", "a1"), {{"patient_name", "Meera"}},
                       SetMode::Replace, done);
        }));
    }

    // Makes a callback-style store write blocking. It runs `call` with a completion that records
    // any error, then waits up to 30 s for that completion. A wait that runs out fails the test
    // and returns no error.
    static std::optional<StoreError>
    write(DocumentStore &client, const std::function<void(DocumentStore::WriteCompletion)> &call) {
        bool done = false;
        std::optional<StoreError> error;
        call([&](const StoreError *e) {
            done = true;
            if (e) {
                error = *e;
            }
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 30000));
        return error;
    }

    // Settings for a separate store client of this test's database, with its own bounds. In
    // LimitCases a 0 leaves that bound off, so the other one alone ends the wait.
    PostgresSettings settings(int lockMs, int statementMs) const {
        PostgresSettings settings = PostgresTestDatabase::settingsFor(database->url());
        settings.lockTimeoutMs = lockMs;
        settings.statementTimeoutMs = statementMs;
        return settings;
    }

    std::unique_ptr<PostgresTestDatabase> database;
};

// What the other client holds, open in its transaction.
struct Holder {
    const char *what;
    const char *sql;
    bool blocksReads; // a row lock leaves readers alone (they read the last committed row)
};

// Two ways to block a1. A FOR UPDATE row lock stops writers of that row only; an ACCESS EXCLUSIVE
// table lock also stops every reader of vendara_documents.
const Holder Holders[] = {
    {"row lock", "SELECT 1 FROM vendara_documents WHERE id = 'a1' FOR UPDATE", false},
    {"table lock", "LOCK TABLE vendara_documents IN ACCESS EXCLUSIVE MODE", true},
};

// One pair of client timeouts in milliseconds. Each case below turns one bound on at 400 and
// leaves the other at 0.
struct Limits {
    const char *what;
    int lockMs;
    int statementMs;
};

// Either bound ends the wait: the lock timeout, or with it off, the statement timeout.
const Limits LimitCases[] = {
    {"lock timeout", 400, 0},
    {"statement timeout", 0, 400},
};

} // namespace

// Runs all four combinations of holder and limit. Each iteration opens its own holding connection
// and its own store client, so nothing carries over between combinations.
TEST_F(PostgresTimeouts, WritesReadsAndAccountsBehindALockFailWithinTheBoundAsStoreBusy) {
    for (const Holder &holder : Holders) {
        for (const Limits &limits : LimitCases) {
            // Names the combination in every failure message, e.g. "table lock, statement
            // timeout".
            SCOPED_TRACE(std::string(holder.what) + ", " + limits.what);
            auto other = database->connect();
            // The lock lives as long as this transaction stays open, which is until the ROLLBACK
            // near the end of the iteration.
            ASSERT_TRUE(other->script("BEGIN").ok());
            PostgresResult held = other->script(holder.sql);
            ASSERT_TRUE(held.ok()) << held.error().toStdString();

            QString error;
            auto client = PostgresDocumentStore::open(settings(limits.lockMs, limits.statementMs),
                                                      StoreOpenMode::Use, &error);
            // Opening reads only the schema version, which no lock here covers.
            ASSERT_TRUE(client) << error.toStdString();

            QElapsedTimer clock;
            clock.start();
            // A merge write to a1 needs the row that the holder has locked, so it must wait for
            // the bound.
            std::optional<StoreError> failed = write(*client, [&](auto done) {
                client->set(client->document("appointments", "a1"), {{"appointment_status", 2}},
                            SetMode::Merge, done);
            });
            const qint64 writeMs = clock.elapsed();
            ASSERT_TRUE(failed);
            EXPECT_TRUE(failed->description.startsWith("store busy: "))
                << failed->description.toStdString();
            // The write must have waited close to the 400 ms bound, with 350 leaving a 50 ms
            // margin below it. The 5000 ceiling tells a bounded wait from a hang.
            EXPECT_GE(writeMs, 350);
            EXPECT_LT(writeMs, 5000);

            clock.restart();
            std::optional<StoreError> readError;
            bool read = false;
            // A read of the same document. Under a row lock it gets the last committed row, since
            // the write above failed; under the table lock it must fail as busy.
            client->getDocument(client->document("appointments", "a1"),
                                [&](const DocumentSnapshot *snapshot, const StoreError *e) {
                                    read = true;
                                    if (e) {
                                        readError = *e;
                                    } else {
                                        const Value *name = snapshot->field("patient_name");
                                        ASSERT_TRUE(name);
                                        EXPECT_EQ(name->toString(), QString("Meera"));
                                    }
                                });
            // The 30 s cap turns a read that hangs into a test failure instead of a stuck run.
            ASSERT_TRUE(waitUntil([&] { return read; }, 30000));
            EXPECT_LT(clock.elapsed(), 5000);
            // An error is expected exactly when the holder blocks reads: none for the row lock,
            // one for the table lock.
            EXPECT_EQ(readError.has_value(), holder.blocksReads);
            if (readError) {
                EXPECT_TRUE(readError->description.startsWith("store busy: "))
                    << readError->description.toStdString();
            }

            // Releasing the lock: the same client writes at once, nothing was left half done.
            ASSERT_TRUE(other->script("ROLLBACK").ok());
            // Succeeding with the same client, without reopening it, shows its connection is
            // usable again after a timed-out statement.
            EXPECT_FALSE(write(*client, [&](auto done) {
                client->set(client->document("appointments", "a1"), {{"appointment_status", 3}},
                            SetMode::Merge, done);
            }));
        }
    }
}

// Uses a 400 ms lock timeout with the statement timeout off. The account is added before the lock
// is taken, so setPassword meets an existing account.
TEST_F(PostgresTimeouts, AnAccountChangeBehindALockFailsAsStoreBusy) {
    QString error;
    auto accounts = PostgresAccountStore::open(settings(400, 0), &error);
    ASSERT_TRUE(accounts) << error.toStdString();
    ASSERT_TRUE(accounts->addAccount("rao", "first password", &error)) << error.toStdString();
    auto other = database->connect();
    ASSERT_TRUE(other->script("BEGIN").ok());
    // Blocks every statement touching vendara_accounts until the ROLLBACK below.
    ASSERT_TRUE(other->script("LOCK TABLE vendara_accounts IN ACCESS EXCLUSIVE MODE").ok());
    QElapsedTimer clock;
    clock.start();
    // Only an upper bound is checked here, unlike the document test, which also requires a lower
    // one.
    EXPECT_FALSE(accounts->setPassword("rao", "second password", &error));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(error.startsWith("store busy: ")) << error.toStdString();
    ASSERT_TRUE(other->script("ROLLBACK").ok());
    EXPECT_TRUE(accounts->setPassword("rao", "second password", &error)) << error.toStdString();
}

// Each case writes pg_lock_timeout_ms and pg_statement_timeout_ms, checks the values
// postgresSettings parses, then checks the server reports the same values on a connection opened
// with them.
TEST_F(PostgresTimeouts, TheTimeoutsComeFromTheConfigurationWithDefaults) {
    QTemporaryDir dir;
    Configuration configuration(dir.filePath("vendara.conf"));
    struct Case {
        const char *lock;
        const char *statement;
        int lockMs;
        int statementMs;
    } cases[] = {
        {nullptr, nullptr, PostgresSettings::DefaultLockTimeoutMs,
         PostgresSettings::DefaultStatementTimeoutMs},
        {"250", "1500", 250, 1500},
        {"0", "0", 0, 0},
        {"-5", "soon", PostgresSettings::DefaultLockTimeoutMs,
         PostgresSettings::DefaultStatementTimeoutMs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lock ? c.lock : "unset");
        // The unset case writes an empty value, which must read as unset and give the defaults.
        configuration.setValue("pg_lock_timeout_ms", c.lock ? QString(c.lock) : QString());
        configuration.setValue("pg_statement_timeout_ms",
                               c.statement ? QString(c.statement) : QString());
        QString error;
        auto settings = postgresSettings(database->url(), configuration, &error);
        ASSERT_TRUE(settings) << error.toStdString();
        EXPECT_EQ(settings->lockTimeoutMs, c.lockMs);
        EXPECT_EQ(settings->statementTimeoutMs, c.statementMs);

        // And the server has them on the connection.
        PostgresSettings withPassword = *settings;
        withPassword.password = qgetenv("VENDARA_TEST_POSTGRES_PASSWORD");
        PostgresConnection configured(withPassword);
        ASSERT_TRUE(configured.open(&error)) << error.toStdString();
        PostgresResult shown = configured.exec(
            "SELECT current_setting('lock_timeout'), current_setting('statement_timeout')");
        ASSERT_TRUE(shown.ok());
        // The expected display form: 0 shows as "0", any other value as e.g. "250ms".
        auto inMs = [](int ms) { return ms == 0 ? QString("0") : QString("%1ms").arg(ms); };
        // Converts the server's display to milliseconds: "1min" becomes "60000ms", "5s" becomes
        // "5000ms", and "250ms" and "0" stay as they are. "min" and "ms" must be tested before the
        // bare "s" suffix. Otherwise "250ms" would be chopped to "250m", toInt would give 0, and
        // the result would be "0ms".
        auto normalized = [](QString shownValue) {
            // The server shows whole seconds as "5s", "1min".
            if (shownValue.endsWith("min")) {
                return QString("%1ms").arg(shownValue.chopped(3).toInt() * 60000);
            }
            if (shownValue.endsWith("ms")) {
                return shownValue;
            }
            if (shownValue.endsWith("s")) {
                return QString("%1ms").arg(shownValue.chopped(1).toInt() * 1000);
            }
            return shownValue;
        };
        EXPECT_EQ(normalized(shown.text(0, 0)), inMs(c.lockMs));
        EXPECT_EQ(normalized(shown.text(0, 1)), inMs(c.statementMs));
    }
}

// A listening client must survive the server ending idle sessions. A change written after several
// idle timeouts must still reach it, and no "connection lost" line may be printed.
TEST_F(PostgresTimeouts, TheListeningConnectionOutlivesTheServersIdleSessionTimeout) {
    auto admin = database->connect();
    PostgresResult version = admin->exec("SELECT current_setting('server_version_num')");
    ASSERT_TRUE(version.ok());
    // server_version_num encodes 14.0 as 140000, and idle_session_timeout does not exist before
    // that release.
    if (version.text(0, 0).toInt() < 140000) {
        GTEST_SKIP() << "idle_session_timeout needs PostgreSQL 14";
    }
    // The clinic's server ends idle sessions after 300 ms.
    const QByteArray alter =
        "ALTER DATABASE " + database->name().toLatin1() + " SET idle_session_timeout = 300";
    // ALTER DATABASE ... SET takes effect for sessions opened afterwards, so the listener opened
    // below gets the 300 ms limit.
    ASSERT_TRUE(admin->exec(alter.constData()).ok());

    // Static so the captureless sink lambda can reach them. The mutex keeps appends in order with
    // the read at the end of the test.
    static QStringList console;
    static QMutex consoleMutex;
    // Statics keep their contents across tests in one process, so lines from an earlier run are
    // dropped first.
    console.clear();
    Console::setSink([](const QString &line) {
        QMutexLocker lock(&consoleMutex);
        console << line;
    });
    auto listener = database->open();
    ASSERT_TRUE(listener);
    std::vector<QString> names;
    QObject owner;
    auto registration = listener->listen(
        &owner, listener->document("appointments", "a1"),
        [&](const DocumentSnapshot *snapshot, const StoreError *) {
            if (snapshot && snapshot->field("patient_name")) {
                names.push_back(snapshot->field("patient_name")->toString().value_or(QString()));
            }
        });
    // The first callback delivers a1 as stored in SetUp, so one name arrives before any new write.
    ASSERT_TRUE(waitUntil([&] { return names.size() == 1; }, 10000));
    // 1500 ms is five times the 300 ms limit, so an idle listening session would have been ended
    // several times over.
    settle(1500); // five idle timeouts long

    // A separate client makes the write, so the listener's own connection stays idle the whole
    // time.
    auto writer = database->open();
    ASSERT_FALSE(write(*writer, [&](auto done) {
        writer->set(writer->document("appointments", "a1"), {{"patient_name", "Anil"}},
                    SetMode::Replace, done);
    }));
    ASSERT_TRUE(waitUntil([&] { return names.size() == 2; }, 5000));
    EXPECT_EQ(names.back(), "Anil");
    // The sink is removed before the captured lines are read, so no more lines are appended during
    // the checks.
    Console::setSink(nullptr);
    QMutexLocker lock(&consoleMutex);
    for (const QString &line : console) {
        EXPECT_FALSE(line.contains("connection lost")) << line.toStdString();
    }
}

// Passing an outbox file makes a write blocked longer than the 300 ms lock timeout stay queued
// rather than fail. It then lands once the row lock is released.
TEST_F(PostgresTimeouts, ATabletsChangeBehindALockWaitsInItsOutboxAndLandsOnceReleased) {
    QTemporaryDir data;
    QString error;
    auto tablet = PostgresDocumentStore::open(settings(300, 0), StoreOpenMode::Use, &error,
                                              data.filePath("outbox.sqlite"));
    ASSERT_TRUE(tablet) << error.toStdString();
    auto other = database->connect();
    ASSERT_TRUE(other->script("BEGIN").ok());
    ASSERT_TRUE(other->script("SELECT 1 FROM vendara_documents WHERE id = 'a1' FOR UPDATE").ok());

    bool done = false;
    std::optional<StoreError> failed;
    tablet->set(tablet->document("appointments", "a1"), {{"appointment_status", 2}}, SetMode::Merge,
                [&](const StoreError *e) {
                    done = true;
                    if (e) {
                        failed = *e;
                    }
                });
    settle(1500); // several lock timeouts: the change is not refused, it waits
    // After several lock timeouts no error may have been reported yet, even though the write has
    // not landed.
    EXPECT_FALSE(failed) << failed->description.toStdString();

    ASSERT_TRUE(other->script("ROLLBACK").ok());
    // Once the lock is gone, a retry from the outbox must complete within 15 s.
    ASSERT_TRUE(waitUntil([&] { return done; }, 15000));
    EXPECT_FALSE(failed);
    // Exactly one 'update' audit entry for appointments/a1 shows that repeated tries applied the
    // change only once.
    PostgresResult stored =
        other->exec("SELECT count(*)::int8 FROM vendara_audit WHERE document = 'appointments/a1' "
                    "AND action = 'update'");
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.integer(0, 0), 1); // applied once
}
