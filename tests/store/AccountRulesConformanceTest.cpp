// Account names and passwords are held to the same rules by both account stores: the same
// names refused with the same reason, no empty password ever set or accepted.

#include "PostgresTestDatabase.h"
#include "StoreBackends.h"
#include "support/TestSupport.h"

#include "model/AccountRules.h"
#include "store/postgres/PostgresAccountStore.h"
#include "store/sqlite/SqliteAccountStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Each test runs once per backend name from testableBackends(). "sqlite" opens an account store on
// a file in the fixture's temporary directory, and any other name opens a Postgres test database.
class AccountRulesConformance : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        QString error;
        if (GetParam() == std::string("sqlite")) {
            accounts = SqliteAccountStore::open(dir.filePath("clinic.sqlite"), &error);
        } else {
            // When createOrSkip leaves database null, SetUp returns before the final assertion,
            // and accounts is never opened.
            PostgresTestDatabase::createOrSkip(database);
            if (!database) {
                return;
            }
            ASSERT_TRUE(database->open()); // creates the schema
            // The account store opens from the settings of the same database, after the schema
            // exists.
            accounts = PostgresAccountStore::open(
                PostgresTestDatabase::settingsFor(database->url()), &error);
        }
        // Both branches reach this check, so a failed open on either backend fails setup and shows
        // the store's own error text.
        ASSERT_TRUE(accounts) << error.toStdString();
    }

    // Turns the callback-based verify into a plain bool. If the callback never comes within the
    // wait, an expectation fails and value_or makes the result false, so a timeout counts as a
    // refusal.
    bool verify(const QString &name, const QByteArray &password) {
        std::optional<bool> accepted;
        accounts->verify(name, password, [&](bool ok) { accepted = ok; });
        EXPECT_TRUE(waitUntil([&] { return accepted.has_value(); }, 20000));
        return accepted.value_or(false);
    }

    // The directory lives as long as the fixture, and QTemporaryDir removes it and the sqlite file
    // with it.
    QTemporaryDir dir;
    std::unique_ptr<PostgresTestDatabase> database;
    std::unique_ptr<AccountStore> accounts;
};

// Joins unit times times, and gives an empty string for zero. For example, repeated(emoji, 64) is
// 64 characters but 128 UTF-16 units, which is why the 64 and 65 cases come in pairs.
QString repeated(const QString &unit, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

} // namespace

// Every name is tried with the same password. An accepted name must then verify, and a refused
// name must report exactly the message from AccountRules::checkName, so the two stores cannot word
// a refusal differently.
TEST_P(AccountRulesConformance, NamesAreRefusedTheSameWayWithTheSameReason) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case {
        const char *what;
        QString name;
        bool accepted;
    } cases[] = {
        {"plain", "dr.rao", true},
        {"accented",
         QString::fromUtf8("dr.n\xC3\xBA\xC3\xB1"
                           "ez"),
         true},
        {"64 characters", repeated("a", 64), true},
        {"64 emoji (128 UTF-16 units)", repeated(emoji, 64), true},
        {"empty", "", false},
        {"a space", "dr rao", false},
        {"a newline", "dr\nrao", false},
        {"a tab", "dr\trao", false},
        {"a trailing carriage return", "drrao\r", false},
        {"an escape sequence", "dr\x1b[2Jrao", false},
        {"a no-break space", QString::fromUtf8("dr\xC2\xA0rao"), false},
        {"a zero-width space", QString::fromUtf8("dr\xE2\x80\x8Brao"), false},
        {"a right-to-left override", QString::fromUtf8("dr\xE2\x80\xAErao"), false},
        {"a line separator", QString::fromUtf8("dr\xE2\x80\xA8rao"), false},
        {"a lone surrogate", QString("dr") + QChar(0xD800), false},
        {"65 characters", repeated("a", 65), false},
        {"65 emoji", repeated(emoji, 65), false},
        {"300 characters", repeated("b", 300), false},
    };
    // Only accepted names are collected. Comparing them with the store's list at the end shows
    // that no refused name left an account behind.
    QStringList added;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(accounts->addAccount(c.name, "correct horse", &error), c.accepted)
            << error.toStdString();
        if (c.accepted) {
            added << c.name;
            EXPECT_TRUE(verify(c.name, "correct horse"));
        } else {
            const std::optional<QString> rule = AccountRules::checkName(c.name);
            // The store refused this name, so the shared rules must refuse it too. ASSERT stops
            // the test before dereferencing an empty optional.
            ASSERT_TRUE(rule);
            EXPECT_EQ(error, *rule);
        }
    }
    // Both lists are sorted before comparing, so the order accountNames returns in does not
    // matter.
    added.sort();
    QString error;
    QStringList names = accounts->accountNames(&error);
    names.sort();
    EXPECT_EQ(names, added);
}

TEST_P(AccountRulesConformance, AnEmptyPasswordIsNeverSetNorAccepted) {
    // longest is exactly MaxPasswordBytes, and appending one 'p' gives the case just past the
    // limit. The labels take that limit to be 1024.
    const QByteArray longest(AccountRules::MaxPasswordBytes, 'p');
    struct Case {
        const char *what;
        QByteArray password;
        bool accepted;
    } cases[] = {
        {"one byte", "x", true},
        {"with a NUL byte", QByteArray("pass\0word", 9), true},
        {"1024 bytes", longest, true},
        {"empty", "", false},
        {"1025 bytes", longest + 'p', false},
    };
    QString error;
    // rao exists with "first" before any case, so every case can also try setPassword on an
    // existing account.
    ASSERT_TRUE(accounts->addAccount("rao", "first", &error)) << error.toStdString();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh name (dr1, dr2, and so on), so no addAccount collides with an
        // account from an earlier case.
        const QString name = QString("dr%1").arg(++n);
        EXPECT_EQ(accounts->addAccount(name, c.password, &error), c.accepted);
        EXPECT_EQ(accounts->setPassword("rao", c.password, &error), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(verify(name, c.password));
            EXPECT_TRUE(verify("rao", c.password));
            // Restoring "first" after each accepted case is what lets the refused cases check that
            // rao's password did not change.
            ASSERT_TRUE(accounts->setPassword("rao", "first", &error));
        } else {
            // error now holds setPassword's message, the last call made. Dereferencing
            // checkPassword's result relies on it refusing every password the store refused.
            EXPECT_EQ(error, *AccountRules::checkPassword(c.password));
            EXPECT_TRUE(verify("rao", "first")); // unchanged
        }
        // Even when an account was just given a password, an empty one must not verify.
        EXPECT_FALSE(verify(name, ""));
        EXPECT_FALSE(verify("rao", ""));
    }
    // An account that does not exist must not verify with an empty password either.
    EXPECT_FALSE(verify("nobody", ""));
}

// The backend string is used as the test-name suffix for each instance.
INSTANTIATE_TEST_SUITE_P(Backends, AccountRulesConformance, ::testing::ValuesIn(testableBackends()),
                         [](const auto &info) { return info.param; });
