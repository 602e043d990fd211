// Doctor accounts in the shared store: hashed and checked by the client, so that no password
// reaches the server; accounts of the old server-side form keep working.

#include "PostgresTestDatabase.h"
#include "support/TestSupport.h"

#include "model/Configuration.h"
#include "store/AccountStoreFactory.h"
#include "store/postgres/PostgresAccountStore.h"
#include "store/postgres/PostgresSchema.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Each test gets its own database. When createOrSkip leaves it null, SetUp returns before anything
// is opened. The account store is opened only after the database has made the schema.
class PostgresAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresTestDatabase::createOrSkip(database);
        if (!database) {
            return;
        }
        ASSERT_TRUE(database->open()); // creates the schema
        QString error;
        accounts =
            PostgresAccountStore::open(PostgresTestDatabase::settingsFor(database->url()), &error);
        ASSERT_TRUE(accounts) << error.toStdString();
    }

    // verify answers through a callback, so this waits up to 10 seconds for it. A callback that
    // never comes counts as a rejection, besides failing the wait's expectation.
    bool verify(AccountStore &store, const QString &name, const QByteArray &password) {
        std::optional<bool> accepted;
        store.verify(name, password, [&](bool ok) { accepted = ok; });
        EXPECT_TRUE(waitUntil([&] { return accepted.has_value(); }, 10000));
        return accepted.value_or(false);
    }

    std::unique_ptr<PostgresTestDatabase> database;
    std::unique_ptr<PostgresAccountStore> accounts;
};

} // namespace

TEST_F(PostgresAccounts, OnlyTheRightPasswordOfAnExistingAccountIsAccepted) {
    // Past bcrypt's 72 bytes, and with NUL bytes: every byte must count.
    const QByteArray longPassword = QByteArray(80, 'a') + 'x';
    // Built with an explicit length so the NUL is kept; the bytes before it, taken alone, must be
    // rejected.
    const QByteArray withNul("pass\0word", 9);
    QString error;
    ASSERT_TRUE(accounts->addAccount("rao", "correct horse", &error)) << error.toStdString();
    ASSERT_TRUE(accounts->addAccount("long", longPassword, &error)) << error.toStdString();
    ASSERT_TRUE(accounts->addAccount("nul", withNul, &error)) << error.toStdString();
    // A second account under an existing name is refused, and the error says so.
    EXPECT_FALSE(accounts->addAccount("rao", "other", &error));
    EXPECT_TRUE(error.contains("already exists")) << error.toStdString();

    // Near misses: a trailing space, an empty password, the name in capitals, an unknown name, an
    // 81-byte password differing only in its last byte, and a name shaped like SQL, which must
    // match nothing.
    struct Case {
        const char *name;
        QByteArray password;
        bool accepted;
    } cases[] = {
        {"rao", "correct horse", true},
        {"rao", "correct horse ", false},
        {"rao", "", false},
        {"RAO", "correct horse", false},
        {"nobody", "correct horse", false},
        {"long", longPassword, true},
        {"long", QByteArray(80, 'a') + 'y', false},
        {"nul", withNul, true},
        {"nul", "pass", false},
        {"'; DROP TABLE vendara_accounts; --", "x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password.toStdString());
        EXPECT_EQ(verify(*accounts, c.name, c.password), c.accepted);
    }
    // Names come back in sorted order, each once.
    EXPECT_EQ(accounts->accountNames(&error), QStringList({"long", "nul", "rao"}));
}

TEST_F(PostgresAccounts, PasswordChangesAndRemovalsTakeEffect) {
    QString error;
    ASSERT_TRUE(accounts->addAccount("rao", "first", &error));
    // Once the password is replaced, the old one stops working; an unknown name is refused with an
    // error saying there is no account.
    ASSERT_TRUE(accounts->setPassword("rao", "second", &error)) << error.toStdString();
    EXPECT_FALSE(verify(*accounts, "rao", "first"));
    EXPECT_TRUE(verify(*accounts, "rao", "second"));
    EXPECT_FALSE(accounts->setPassword("nobody", "x", &error));
    EXPECT_TRUE(error.contains("no account")) << error.toStdString();

    // The table holds salted Argon2id hashes only; two equal passwords hash differently.
    ASSERT_TRUE(accounts->addAccount("twin", "second", &error));
    // Reads the table directly, past the store, to see what it keeps.
    auto check = database->connect();
    PostgresResult hashes = check->exec("SELECT hash FROM vendara_accounts ORDER BY name");
    ASSERT_TRUE(hashes.ok());
    // Two rows, rao and twin, both set to the password second. Neither hash holds the plain text,
    // and the two hashes differ.
    ASSERT_EQ(hashes.rows(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(hashes.text(row, 0).startsWith("$argon2id$"))
            << hashes.text(row, 0).toStdString();
        EXPECT_FALSE(hashes.text(row, 0).contains("second"));
    }
    EXPECT_NE(hashes.text(0, 0), hashes.text(1, 0));

    // After removal the account no longer verifies, a second removal fails, and only twin is
    // listed.
    ASSERT_TRUE(accounts->removeAccount("rao", &error));
    EXPECT_FALSE(verify(*accounts, "rao", "second"));
    EXPECT_FALSE(accounts->removeAccount("rao", &error));
    EXPECT_EQ(accounts->accountNames(&error), QStringList({"twin"}));
}

TEST_F(PostgresAccounts, TheFactoryOpensThemFromTheConfiguredStore) {
    QString error;
    ASSERT_TRUE(accounts->addAccount("rao", "secret", &error));
    QTemporaryDir dir;
    Configuration configuration(dir.filePath("vendara.conf"));
    ASSERT_TRUE(configuration.setValue("store", database->url()));
    // The store's password comes from the environment here. It is copied from the test's own
    // variable and cleared right after opening.
    qputenv("VENDARA_STORE_PASSWORD", qgetenv("VENDARA_TEST_POSTGRES_PASSWORD"));
    auto opened = openAccountStore(configuration, &error);
    qunsetenv("VENDARA_STORE_PASSWORD");
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_TRUE(verify(*opened, "rao", "secret"));
    // The capitalised password differs by one byte and is refused.
    EXPECT_FALSE(verify(*opened, "rao", "Secret"));
}

TEST_F(PostgresAccounts, AccountsOfTheOldServerSideFormKeepWorkingAndAreRenewedAtSignIn) {
    // What versions 1 to 3 stored: bcrypt, by the server's pgcrypto, of the password's SHA-256.
    auto check = database->connect();
    // Rows are written in that form with pgcrypto: the hex of the SHA-256 of the password bytes,
    // hashed by bcrypt with cost 10.
    const char *oldForm = "INSERT INTO vendara_accounts (name, hash) VALUES ($1::text, "
                          "crypt(encode(digest($2::bytea, 'sha256'), 'hex'), gen_salt('bf', 10)))";
    ASSERT_TRUE(check->exec(oldForm, PostgresParams().text("old").bytes("old password")).ok());
    // blank holds an empty password in the old form.
    ASSERT_TRUE(check->exec(oldForm, PostgresParams().text("blank").bytes("")).ok());
    // Reads one account's stored hash, flagging a missing or duplicated row and then giving an
    // empty QString when there is none.
    auto hashOf = [&](const char *name) {
        PostgresResult hash = check->exec("SELECT hash FROM vendara_accounts WHERE name = $1::text",
                                          PostgresParams().text(name));
        EXPECT_TRUE(hash.ok() && hash.rows() == 1);
        return hash.rows() ? hash.text(0, 0) : QString();
    };

    // Order matters. The wrong passwords run while old still has its bcrypt hash, and the first
    // right one renews it. The repeats then check that the new hash accepts the same password and
    // still refuses a prefix.
    struct Case {
        const char *name;
        QByteArray password;
        bool accepted;
    } cases[] = {
        {"old", "old password!", false},
        {"old", "", false},
        {"blank", "", false}, // the old functions accepted this one
        {"old", "old password", true},
        {"old", "old password", true}, // now against its new hash
        {"old", "old passwor", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password.toStdString());
        EXPECT_EQ(verify(*accounts, c.name, c.password), c.accepted);
    }
    EXPECT_TRUE(hashOf("old").startsWith("$argon2id$")) << hashOf("old").toStdString();
    EXPECT_TRUE(hashOf("blank").startsWith("$2a$")); // never signed in, left as it was
}

TEST_F(PostgresAccounts, VersionFourTakesAwayTheFunctionsThatWereGivenPasswords) {
    auto check = database->connect();
    // A version 3 store, its password functions standing in as ones that accept anything.
    const char *version3 = R"sql(
        CREATE FUNCTION vendara_password_digest(p bytea) RETURNS text LANGUAGE sql AS $$ SELECT '' $$;
        CREATE FUNCTION vendara_add_account(n text, p bytea) RETURNS boolean
            LANGUAGE sql AS $$ SELECT true $$;
        CREATE FUNCTION vendara_set_password(n text, p bytea) RETURNS boolean
            LANGUAGE sql AS $$ SELECT true $$;
        CREATE FUNCTION vendara_verify_password(n text, p bytea) RETURNS boolean
            LANGUAGE sql AS $$ SELECT true $$;
        UPDATE vendara_meta SET value = '3' WHERE key = 'schema_version';
    )sql";
    // Makes the store look like version 3. The four old password functions are created to return
    // true for any input, and the recorded schema version is set to 3.
    PostgresResult made = check->script(version3);
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    // An account row that the upgrade must leave in place.
    ASSERT_TRUE(check->exec("INSERT INTO vendara_accounts VALUES ('kept', 'x')").ok());

    QString error;
    // The account store will not open an older schema, and its error names the version.
    EXPECT_FALSE(
        PostgresAccountStore::open(PostgresTestDatabase::settingsFor(database->url()), &error));
    EXPECT_TRUE(error.contains("older schema (version 3)")) << error.toStdString();
    // The upgrade runs here, through the same connection.
    ASSERT_TRUE(PostgresSchema::prepare(*check, true, &error)) << error.toStdString();

    // None of the four functions may remain in the catalogue under those names.
    PostgresResult left = check->exec(
        "SELECT count(*)::int8 FROM pg_proc WHERE proname IN ('vendara_verify_password', "
        "'vendara_add_account', 'vendara_set_password', 'vendara_password_digest')");
    ASSERT_TRUE(left.ok());
    EXPECT_EQ(left.integer(0, 0), 0);
    PostgresResult called = check->exec("SELECT vendara_verify_password('kept', '')");
    EXPECT_FALSE(called.ok());
    EXPECT_EQ(called.sqlState(), "42883"); // undefined function
    // The recorded version becomes the current one, and the store opened in SetUp still lists the
    // kept account.
    PostgresResult version =
        check->exec("SELECT value FROM vendara_meta WHERE key = 'schema_version'");
    EXPECT_EQ(version.text(0, 0), QString::number(PostgresSchema::Version));
    EXPECT_EQ(accounts->accountNames(&error), QStringList{"kept"});
}
