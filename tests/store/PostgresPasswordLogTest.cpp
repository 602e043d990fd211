// A server that logs every statement, with its parameters, at every level, never sees a
// doctor's password in any form: adding, checking and changing passwords, renewing an old
// account's hash, and a refused add all leave none in its log.

#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"

#include "store/postgres/PostgresAccountStore.h"
#include "store/postgres/PostgresDocumentStore.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

bool verify(AccountStore &store, const QString &name, const QByteArray &password) {
    std::optional<bool> accepted;
    store.verify(name, password, [&](bool ok) { accepted = ok; });
    EXPECT_TRUE(waitUntil([&] { return accepted.has_value(); }, 20000));
    return accepted.value_or(false);
}

// The ways a password could show in a log line: as it is, in hex (bytea's "\x..." form
// included), in Base64 at each of its three alignments inside longer data, and as the
// SHA-256 digest the old server-side scheme was given.
QList<QByteArray> formsOf(const QByteArray &password) {
    QList<QByteArray> forms{password, password.toHex(), password.toHex().toUpper(),
                            QCryptographicHash::hash(password, QCryptographicHash::Sha256).toHex()};
    for (int offset = 0; offset < 3; ++offset) {
        for (auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
            const QByteArray encoded = (QByteArray(offset, 'x') + password)
                                           .toBase64(options | QByteArray::OmitTrailingEquals);
            // The characters that depend on the password's bytes alone.
            const int skip = offset == 0 ? 0 : 4;
            forms << encoded.mid(skip, encoded.size() - skip - 4);
        }
    }
    return forms;
}

} // namespace

TEST(PostgresPasswordLog, NoPasswordReachesTheServersLogInAnyForm) {
    if (!PrivatePostgres::available()) {
        GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
    }
    PrivatePostgres server;
    ASSERT_TRUE(server.ready());
    QString error;
    {
        auto store =
            PostgresDocumentStore::open(server.settings(), StoreOpenMode::Initialize, &error);
        ASSERT_TRUE(store) << error.toStdString();
    }
    // An account of the old form, made before the log is turned on (by the server, as
    // versions before 4 did, so its password would show if it were logged).
    const QByteArray oldPassword = "Kx7-old-form-harbour";
    {
        PostgresConnection connection(server.settings());
        ASSERT_TRUE(connection.open(&error)) << error.toStdString();
        ASSERT_TRUE(connection
                        .exec("INSERT INTO vendara_accounts (name, hash) VALUES ('iyer', "
                              "crypt(encode(digest($1::bytea, 'sha256'), 'hex'), "
                              "gen_salt('bf', 10)))",
                              PostgresParams().bytes(oldPassword))
                        .ok());
    }
    ASSERT_TRUE(server.configure({{"log_statement", "all"},
                                  {"log_min_duration_statement", "0"},
                                  {"log_min_messages", "debug5"},
                                  {"log_min_error_statement", "debug5"},
                                  {"log_parameter_max_length", "-1"},
                                  {"log_parameter_max_length_on_error", "-1"},
                                  {"log_error_verbosity", "verbose"},
                                  {"log_connections", "on"}}));

    const QByteArray first = "Zq7-correct-horse-Vx9";
    const QByteArray second = "Ww3-battery-staple-Pp5";
    const QByteArray wrong = "Jj8-wrong-guess-Rr2";
    auto accounts = PostgresAccountStore::open(server.settings(), &error);
    ASSERT_TRUE(accounts) << error.toStdString();
    ASSERT_TRUE(accounts->addAccount("rao", first, &error)) << error.toStdString();
    EXPECT_FALSE(accounts->addAccount("rao", first, &error)); // refused by the server
    EXPECT_TRUE(verify(*accounts, "rao", first));
    EXPECT_FALSE(verify(*accounts, "rao", wrong));
    EXPECT_FALSE(verify(*accounts, "nobody", wrong));
    ASSERT_TRUE(accounts->setPassword("rao", second, &error)) << error.toStdString();
    EXPECT_TRUE(verify(*accounts, "rao", second));
    EXPECT_TRUE(verify(*accounts, "iyer", oldPassword)); // renews its hash
    accounts.reset();

    QFile log(server.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << server.logPath().toStdString();
    const QByteArray text = log.readAll();
    // The log did record the account statements and their parameters.
    ASSERT_TRUE(text.contains("vendara_accounts")) << text.right(2000).toStdString();
    ASSERT_TRUE(text.contains("'rao'")) << text.right(2000).toStdString();
    ASSERT_TRUE(text.contains("duplicate key") || text.contains("ON CONFLICT"));
    for (const QByteArray &password : {first, second, wrong, oldPassword}) {
        for (const QByteArray &form : formsOf(password)) {
            EXPECT_FALSE(text.contains(form))
                << password.toStdString() << " as " << form.toStdString();
        }
    }
}
