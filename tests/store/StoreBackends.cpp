/*
 * Provides the StoreBackend objects the conformance suites run against. SqliteBackend keeps one
 * temporary directory per object, and each open() starts a new SqliteDocumentStore client on the
 * same store.sqlite file, so several clients share one database. Its damage and execBehindTheStore
 * open a separate raw SQLite connection to that file. PostgresBackend does the same through
 * PostgresTestDatabase, which supplies both stores and raw connections. testableBackends lists
 * "sqlite" and adds "postgres" when PostgresTestDatabase::available(), and makeBackend turns those
 * names into backends, returning null for any other name.
 */
#include "StoreBackends.h"

#include "PostgresTestDatabase.h"
#include "store/sqlite/SqliteDocumentStore.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace vendara::test {

namespace {

class SqliteBackend : public StoreBackend {
public:
    std::unique_ptr<DocumentStore> open() override {
        QString error;
        auto store =
            SqliteDocumentStore::open(m_dir.filePath(QStringLiteral("store.sqlite")), &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
    // Exactly one row must change, so damaging a document that was never written fails the test.
    void damage(const QString &collection, const QString &id) override {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_dir.filePath(QStringLiteral("store.sqlite")).toUtf8(), &db),
                  SQLITE_OK);
        const QByteArray sql =
            QStringLiteral(
                "UPDATE documents SET data = x'ff00ff' WHERE collection = '%1' AND id = '%2'")
                .arg(collection, id)
                .toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
    QString execBehindTheStore(const QString &sql) override {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(m_dir.filePath(QStringLiteral("store.sqlite")).toUtf8(), &db),
                  SQLITE_OK);
        // The 5000 ms busy timeout makes the statement wait for a lock held by a store's
        // connection rather than fail at once.
        sqlite3_busy_timeout(db, 5000);
        char *message = nullptr;
        QString refused;
        // On failure, SQLite's message is returned, or "refused" when it gives none. An empty
        // result means the statement ran.
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            refused = QString::fromUtf8(message ? message : "refused");
        }
        sqlite3_free(message);
        sqlite3_close(db);
        return refused;
    }

private:
    QTemporaryDir m_dir;
};

// A fresh database per test on the server the test script started.
class PostgresBackend : public StoreBackend {
public:
    std::unique_ptr<DocumentStore> open() override {
        // Returns null when the database is not ready; StoreConformance::SetUp asserts on that
        // result.
        if (!m_database.ready()) {
            return nullptr;
        }
        return m_database.open();
    }
    void damage(const QString &collection, const QString &id) override {
        auto connection = m_database.connect();
        const QByteArray sql = QStringLiteral("UPDATE vendara_documents SET data = '\\xff00ff' "
                                              "WHERE collection = '%1' AND id = '%2'")
                                   .arg(collection, id)
                                   .toUtf8();
        PostgresResult result = connection->exec(sql.constData());
        EXPECT_TRUE(result.ok()) << result.error().toStdString();
    }
    QString execBehindTheStore(const QString &sql) override {
        auto connection = m_database.connect();
        const QByteArray text = sql.toUtf8();
        PostgresResult result = connection->exec(text.constData());
        // A refusal is reported as the server's error text followed by its SQLSTATE code in
        // parentheses.
        return result.ok() ? QString()
                           : QStringLiteral("%1 (%2)").arg(result.error(),
                                                           QString::fromLatin1(result.sqlState()));
    }

private:
    PostgresTestDatabase m_database;
};

} // namespace

std::vector<std::string> testableBackends() {
    std::vector<std::string> names = {"sqlite"};
    if (PostgresTestDatabase::available()) {
        names.push_back("postgres");
    }
    return names;
}

std::unique_ptr<StoreBackend> makeBackend(const std::string &name) {
    if (name == "sqlite") {
        return std::make_unique<SqliteBackend>();
    }
    // Availability is checked again here, so asking for "postgres" without a server gives null,
    // like an unknown name.
    if (name == "postgres" && PostgresTestDatabase::available()) {
        return std::make_unique<PostgresBackend>();
    }
    return nullptr;
}

} // namespace vendara::test
