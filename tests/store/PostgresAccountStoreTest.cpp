// Doctor accounts in the shared store: checked by the server, hashes never handed out.

#include "PostgresTestDatabase.h"
#include "support/TestSupport.h"

#include "model/Configuration.h"
#include "store/AccountStoreFactory.h"
#include "store/PostgresAccountStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

class PostgresAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PostgresTestDatabase::available()) {
            GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
        }
        database = std::make_unique<PostgresTestDatabase>();
        ASSERT_TRUE(database->ready());
        ASSERT_TRUE(database->open()); // creates the schema
        QString error;
        accounts =
            PostgresAccountStore::open(PostgresTestDatabase::settingsFor(database->url()), &error);
        ASSERT_TRUE(accounts) << error.toStdString();
    }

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
    const QByteArray withNul("pass\0word", 9);
    QString error;
    ASSERT_TRUE(accounts->addAccount("rao", "correct horse", &error)) << error.toStdString();
    ASSERT_TRUE(accounts->addAccount("long", longPassword, &error)) << error.toStdString();
    ASSERT_TRUE(accounts->addAccount("nul", withNul, &error)) << error.toStdString();
    EXPECT_FALSE(accounts->addAccount("rao", "other", &error));
    EXPECT_TRUE(error.contains("already exists")) << error.toStdString();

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
    EXPECT_EQ(accounts->accountNames(&error), QStringList({"long", "nul", "rao"}));
}

TEST_F(PostgresAccounts, PasswordChangesAndRemovalsTakeEffect) {
    QString error;
    ASSERT_TRUE(accounts->addAccount("rao", "first", &error));
    ASSERT_TRUE(accounts->setPassword("rao", "second", &error)) << error.toStdString();
    EXPECT_FALSE(verify(*accounts, "rao", "first"));
    EXPECT_TRUE(verify(*accounts, "rao", "second"));
    EXPECT_FALSE(accounts->setPassword("nobody", "x", &error));
    EXPECT_TRUE(error.contains("no account")) << error.toStdString();

    // The table holds salted bcrypt hashes only; two equal passwords hash differently.
    ASSERT_TRUE(accounts->addAccount("twin", "second", &error));
    auto check = database->connect();
    PostgresResult hashes = check->exec("SELECT hash FROM vendara_accounts ORDER BY name");
    ASSERT_TRUE(hashes.ok());
    ASSERT_EQ(hashes.rows(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(hashes.text(row, 0).startsWith("$2a$10$")) << hashes.text(row, 0).toStdString();
        EXPECT_FALSE(hashes.text(row, 0).contains("second"));
    }
    EXPECT_NE(hashes.text(0, 0), hashes.text(1, 0));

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
    qputenv("VENDARA_STORE_PASSWORD", qgetenv("VENDARA_TEST_POSTGRES_PASSWORD"));
    auto opened = openAccountStore(configuration, &error);
    qunsetenv("VENDARA_STORE_PASSWORD");
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_TRUE(verify(*opened, "rao", "secret"));
    EXPECT_FALSE(verify(*opened, "rao", "Secret"));
}
