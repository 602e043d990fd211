/*
 * Tests the account store, which lives in the same SQLite file as the documents, and the account
 * command line built on it. Folder gives each test a temporary directory whose configuration
 * points the store at an sqlite: path, and accounts() opens an account store from that
 * configuration. verify turns the store's callback-based check into a blocking call by waiting for
 * the callback. It can also report whether the callback ran on the application's main thread.
 */
#include "admin/AccountCommands.h"
#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "store/AccountStoreFactory.h"
#include "store/StoreFactory.h"
#include "store/sqlite/SqliteAccountStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace vendara;
using namespace vendara::test;

namespace {
struct Folder {
    QTemporaryDir dir;
    QString store() const { return QDir(dir.path()).filePath(QStringLiteral("clinic.sqlite")); }
    Configuration configuration() const {
        Configuration config(QDir(dir.path()).filePath(QStringLiteral("vendara.conf")));
        config.setValue(QStringLiteral("store"), QStringLiteral("sqlite:") + store());
        return config;
    }
    std::unique_ptr<AccountStore> accounts() const {
        QString error;
        auto store = openAccountStore(configuration(), &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
};

// Returns false both on rejection and when no answer comes within 20000 ms, since value_or covers
// the empty result. The callback captures result by reference, so it has to run before this
// returns.
bool verify(AccountStore &store, const QString &name, const QByteArray &password,
            bool *onMainThread = nullptr) {
    std::optional<bool> result;
    store.verify(name, password, [&](bool accepted) {
        result = accepted;
        if (onMainThread) {
            *onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        }
    });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
    return result.value_or(false);
}
} // namespace

// Names and passwords are matched exactly: changing the case of the name or adding a trailing
// space to the password is rejected. A name with a space or an empty password cannot be added, and
// a repeat add fails with this exact message. accountNames lists by name, so the later-added
// account comes first.
TEST(AccountStore, OnlyTheRightPasswordOfAnExistingAccountIsAccepted) {
    Folder folder;
    auto accounts = folder.accounts();
    QString error;
    ASSERT_TRUE(accounts->addAccount(QStringLiteral("dr.rao"), "correct horse", &error));
    EXPECT_FALSE(accounts->addAccount(QStringLiteral("dr.rao"), "again", &error));
    EXPECT_EQ(error, QStringLiteral("an account named \"dr.rao\" already exists"));
    EXPECT_FALSE(accounts->addAccount(QStringLiteral("dr rao"), "x", &error));
    EXPECT_FALSE(accounts->addAccount(QStringLiteral("dr.empty"), "", &error));

    bool onMainThread = false;
    EXPECT_TRUE(verify(*accounts, QStringLiteral("dr.rao"), "correct horse", &onMainThread));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(verify(*accounts, QStringLiteral("dr.rao"), "correct horse "));
    EXPECT_FALSE(verify(*accounts, QStringLiteral("dr.rao"), ""));
    EXPECT_FALSE(verify(*accounts, QStringLiteral("dr.nobody"), "correct horse"));
    EXPECT_FALSE(verify(*accounts, QStringLiteral("DR.RAO"), "correct horse"));

    ASSERT_TRUE(accounts->setPassword(QStringLiteral("dr.rao"), "new password", &error));
    EXPECT_FALSE(verify(*accounts, QStringLiteral("dr.rao"), "correct horse"));
    EXPECT_TRUE(verify(*accounts, QStringLiteral("dr.rao"), "new password"));
    EXPECT_FALSE(accounts->setPassword(QStringLiteral("dr.nobody"), "x", &error));

    ASSERT_TRUE(accounts->addAccount(QStringLiteral("dr.iyer"), "pw", &error));
    EXPECT_EQ(accounts->accountNames(&error), (QStringList{"dr.iyer", "dr.rao"}));
    ASSERT_TRUE(accounts->removeAccount(QStringLiteral("dr.rao"), &error));
    EXPECT_FALSE(accounts->removeAccount(QStringLiteral("dr.rao"), &error));
    EXPECT_FALSE(verify(*accounts, QStringLiteral("dr.rao"), "new password"));
    EXPECT_EQ(accounts->accountNames(&error), QStringList{"dr.iyer"});
}

// Reads the SQLite file directly. The stored column must hold an Argon2id-encoded hash, and the
// raw file bytes must not contain the password. A document store opened on the same file must see
// collections named accounts and doctors as empty.
TEST(AccountStore, PasswordsAreStoredOnlyAsArgon2idHashesOutOfTheDocumentsReach) {
    Folder folder;
    QString error;
    auto documents = openDocumentStore(folder.configuration(), &error);
    ASSERT_TRUE(documents) << error.toStdString();
    auto accounts = folder.accounts();
    ASSERT_TRUE(accounts->addAccount(QStringLiteral("dr.rao"), "plain-text-secret", &error));

    // The same file holds a hash, never the password.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.store().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const QByteArray hash(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.constData();
    QFile file(folder.store());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("plain-text-secret"));

    // No document operation reaches the accounts.
    for (const QString &collection : {QStringLiteral("accounts"), QStringLiteral("doctors")}) {
        bool done = false;
        // Starts at 99 so a callback that never runs cannot pass. A null snapshot, as on an error,
        // is counted as zero.
        size_t count = 99;
        documents->getDocuments(documents->collectionQuery(documents->collection(collection)),
                                [&](const QuerySnapshot *snapshot, const StoreError *) {
                                    count = snapshot ? snapshot->documents.size() : 0;
                                    done = true;
                                });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(count, 0u) << collection.toStdString();
    }
}

// A store setting with an unrecognized scheme gives a null store and a reason.
TEST(AccountStore, UnknownStoreKindsAreRefused) {
    QTemporaryDir dir;
    Configuration config(QDir(dir.path()).filePath(QStringLiteral("vendara.conf")));
    config.setValue(QStringLiteral("store"), QStringLiteral("ftp://clinic"));
    QString error;
    EXPECT_EQ(openAccountStore(config, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

// runAccountCommand exits 0 on success and for list and --help. It exits 1 when the operation
// fails: an existing or unknown name, an empty password or a missing password file. It exits 2 on
// usage errors: missing arguments, an extra argument or --password-file without a path. The
// trailing newline of the password file is stripped, so a file holding only a newline gives an
// empty password. --password-file=path works as well as a separate argument.
TEST(AccountCommands, AddPasswdRemoveAndListFromAPasswordFile) {
    Folder folder;
    const QString passwordFile = QDir(folder.dir.path()).filePath(QStringLiteral("pw"));
    auto writePassword = [&](const QByteArray &text) {
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const Configuration config = folder.configuration();
    auto run = [&](const QStringList &args) { return runAccountCommand(args, config); };

    writePassword("first secret\n");
    EXPECT_EQ(run({"add", "dr.rao", "--password-file", passwordFile}), 0);
    EXPECT_EQ(run({"add", "dr.rao", "--password-file", passwordFile}), 1) << "already exists";
    // This second handle on the same file sees what the commands wrote.
    auto accounts = folder.accounts();
    EXPECT_TRUE(verify(*accounts, QStringLiteral("dr.rao"), "first secret")) << "line end stripped";

    writePassword("second secret");
    EXPECT_EQ(run({"passwd", "dr.rao", "--password-file=" + passwordFile}), 0);
    EXPECT_TRUE(verify(*accounts, QStringLiteral("dr.rao"), "second secret"));
    EXPECT_EQ(run({"passwd", "dr.nobody", "--password-file", passwordFile}), 1);

    writePassword("\n");
    EXPECT_EQ(run({"add", "dr.empty", "--password-file", passwordFile}), 1) << "empty password";
    EXPECT_EQ(run({"list"}), 0);
    // accountNames also takes a null error pointer. The refused empty-password add left only one
    // account.
    EXPECT_EQ(accounts->accountNames(nullptr), QStringList{"dr.rao"});
    EXPECT_EQ(run({"remove", "dr.rao"}), 0);
    EXPECT_EQ(run({"remove", "dr.rao"}), 1);
    EXPECT_TRUE(accounts->accountNames(nullptr).isEmpty());

    // Usage errors and help.
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"add"}), 2);
    EXPECT_EQ(run({"list", "extra"}), 2);
    EXPECT_EQ(run({"add", "x", "--password-file"}), 2);
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(run({"add", "dr.x", "--password-file", QDir(folder.dir.path()).filePath("missing")}),
              1);
}
