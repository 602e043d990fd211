// vendara-admin against a store another client holds locked, and its account commands with
// names and passwords no account may have: one clear error each, never a hang.

#include "AdminBackendTest.h"

#include "model/AccountRules.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vendara;
using namespace vendara::test;

namespace {

// Puts a lock timeout of 500 ms into every run's environment, so that a lock held elsewhere ends
// the command with an error; AdminBusyPostgres inherits it.
class AdminAccounts : public AdminBackendTest {
protected:
    // Called last by environment(), after the store variables, so anything it inserts wins.
    void addEnvironment(QProcessEnvironment &env) const override {
        env.insert("VENDARA_PG_LOCK_TIMEOUT_MS", "500");
    }
};

} // namespace

TEST_P(AdminAccounts, AccountAddRefusesWhatNoAccountMayBeOnEveryBackend) {
    // Exit 2 means a refused name, 1 a refused password and 0 an account made. The 1024-byte and
    // 1025-byte passwords pin the limit at exactly 1024.
    struct Case {
        const char *what;
        QString name;
        QByteArray passwordLine; // standard input, as --password-file - reads it
        int exitCode;
    } cases[] = {
        {"an empty name", "", "pw\n", 2},
        {"a space", "dr rao", "pw\n", 2},
        {"a newline", "dr\nrao", "pw\n", 2},
        {"an escape", "dr\x1b]0;owned\x07", "pw\n", 2},
        {"300 characters", QString(300, 'a'), "pw\n", 2},
        {"an empty password", "dr.empty", "\n", 1},
        {"no password at all", "dr.none", "", 1},
        {"a password over 1024 bytes", "dr.long", QByteArray(1025, 'p') + "\n", 1},
        {"a password of 1024 bytes", "dr.max", QByteArray(1024, 'p') + "\n", 0},
        {"a good one", "dr.rao", "correct horse\n", 0},
    };
    // Only accepted names are collected, so the listing later also shows that no refused add left
    // an account behind.
    QStringList added;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AdminResult r =
            admin({"account", "add", c.name, "--password-file", "-"}, c.passwordLine);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.exitCode == 0) {
            added << c.name;
            continue;
        }
        // Each refusal is a single line on standard error.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        if (c.exitCode == 2) {
            // The message must hold the very reason AccountRules::checkName gives for that name;
            // the dereference expects a reason for each exit-2 name.
            EXPECT_TRUE(r.err.contains(*AccountRules::checkName(c.name))) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains("password")) << r.err.toStdString();
        }
    }
    // Sorted because the listing is compared against it whole, in order.
    added.sort();
    // SkipEmptyParts drops the empty piece after the final newline.
    EXPECT_EQ(admin({"account", "list"}).out.split('\n', Qt::SkipEmptyParts), added);
    // A password is never changed to an empty one either.
    const AdminResult emptied =
        admin({"account", "passwd", "dr.rao", "--password-file", "-"}, "\n");
    EXPECT_EQ(emptied.exitCode, 1);
    EXPECT_TRUE(emptied.err.contains("must not be empty")) << emptied.err.toStdString();
}

// Each test's name ends in its backend, as "/sqlite" or "/postgres".
INSTANTIATE_TEST_SUITE_P(Backends, AdminAccounts, ::testing::ValuesIn(adminBackends()),
                         [](const auto &info) { return info.param; });

namespace {

// A fixture of its own, so the Postgres-only instantiation runs just the busy test and not the
// account test of AdminAccounts.
class AdminBusyPostgres : public AdminAccounts {};

} // namespace

TEST_P(AdminBusyPostgres, SetAndTodayBehindAnotherClientsLockFailWithinTheBound) {
    // Creates the row the locks below are taken on.
    const AdminResult made = admin({"set", "appointments/a1", "patient_name=Meera"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    struct Case {
        const char *what;
        const char *lockSql;
        QStringList command;
        bool fails;
    } cases[] = {
        {"set behind a row lock",
         "SELECT 1 FROM vendara_documents WHERE id = 'a1' FOR UPDATE",
         {"set", "appointments/a1", "appointment_status=2"},
         true},
        {"today beside a row lock",
         "SELECT 1 FROM vendara_documents WHERE id = 'a1' FOR UPDATE",
         {"today"},
         false},
        {"set behind a table lock",
         "LOCK TABLE vendara_documents IN ACCESS EXCLUSIVE MODE",
         {"set", "appointments/a1", "appointment_status=2"},
         true},
        {"today behind a table lock",
         "LOCK TABLE vendara_documents IN ACCESS EXCLUSIVE MODE",
         {"today"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Uses a separate connection for each case. Its transaction holds the lock until the
        // ROLLBACK after the command has run.
        auto other = database->connect();
        ASSERT_TRUE(other->script("BEGIN").ok());
        ASSERT_TRUE(other->script(c.lockSql).ok());
        QElapsedTimer clock;
        clock.start();
        // The row lock lets "today" read beside it but makes "set" wait on a1; the ACCESS
        // EXCLUSIVE table lock stops both.
        const AdminResult r = admin(c.command);
        const qint64 ms = clock.elapsed();
        other->script("ROLLBACK");
        EXPECT_LT(ms, 10000); // pg_lock_timeout_ms is 500 here; without it, no end
        if (c.fails) {
            EXPECT_EQ(r.exitCode, 1);
            // At least 500 ms shows the command waited out the configured timeout rather than
            // failing at once.
            EXPECT_GE(ms, 500);
            EXPECT_TRUE(r.err.contains("store busy: another client holds a lock"))
                << r.err.toStdString();
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
    }
    // Nothing of the refused writes landed.
    const AdminResult got = admin({"get", "appointments/a1", "--json"});
    EXPECT_FALSE(got.out.contains("appointment_status")) << got.out.toStdString();
}

// The list is empty when no test server is configured.
// GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST then keeps gtest from reporting the suite as never
// instantiated.
INSTANTIATE_TEST_SUITE_P(Postgres, AdminBusyPostgres, ::testing::ValuesIn([] {
                             std::vector<std::string> names;
                             if (PostgresTestDatabase::available()) {
                                 names.push_back("postgres");
                             }
                             return names;
                         }()),
                         [](const auto &info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AdminBusyPostgres);
