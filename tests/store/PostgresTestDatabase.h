#pragma once

#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresDocumentStore.h"

#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace vendara::test {

// A fresh database on the test server (VENDARA_TEST_POSTGRES_URL, password in
// VENDARA_TEST_POSTGRES_PASSWORD), made through an admin connection and dropped again.
class PostgresTestDatabase {
public:
    static bool available() { return !qEnvironmentVariableIsEmpty("VENDARA_TEST_POSTGRES_URL"); }

    // For a test's SetUp: makes `database` a fresh database. Leaves it empty, the test skipped,
    // where no server is set up, and failed where the database cannot be made.
    static void createOrSkip(std::unique_ptr<PostgresTestDatabase> &database) {
        if (!available()) {
            GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
        }
        auto made = std::make_unique<PostgresTestDatabase>();
        ASSERT_TRUE(made->ready());
        database = std::move(made);
    }

    PostgresTestDatabase()
        : m_admin(settingsFor(qEnvironmentVariable("VENDARA_TEST_POSTGRES_URL"))) {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        m_name = QStringLiteral("vendara_test_");
        for (int i = 0; i < 16; ++i) {
            m_name += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
        }
        QString error;
        m_ready = m_admin.open(&error);
        EXPECT_TRUE(m_ready) << error.toStdString();
        if (m_ready) {
            // A generated name of [a-z0-9_] only: identifiers cannot be parameters.
            const QByteArray create = "CREATE DATABASE " + m_name.toLatin1();
            PostgresResult created = m_admin.exec(create.constData());
            m_ready = created.ok();
            EXPECT_TRUE(m_ready) << created.error().toStdString();
        }
    }

    ~PostgresTestDatabase() {
        if (m_ready) {
            const QByteArray drop =
                "DROP DATABASE IF EXISTS " + m_name.toLatin1() + " WITH (FORCE)";
            m_admin.exec(drop.constData());
        }
    }

    bool ready() const { return m_ready; }
    PostgresConnection &admin() { return m_admin; }
    const QString &name() const { return m_name; }

    // The database's URL, with extra query options (e.g. "application_name=tablet-b").
    QString url(const QString &options = {}) const {
        QUrl url(qEnvironmentVariable("VENDARA_TEST_POSTGRES_URL"));
        url.setPath(QLatin1Char('/') + m_name);
        if (!options.isEmpty()) {
            url.setQuery(options);
        }
        return url.toString();
    }

    static PostgresSettings settingsFor(const QString &url) {
        PostgresSettings settings;
        settings.url = url;
        settings.password = qgetenv("VENDARA_TEST_POSTGRES_PASSWORD");
        return settings;
    }

    // A client of this database; the first one creates the schema.
    std::unique_ptr<PostgresDocumentStore> open(const QString &options = {}) {
        QString error;
        auto store = PostgresDocumentStore::open(
            settingsFor(url(options)),
            m_initialized ? StoreOpenMode::Use : StoreOpenMode::Initialize, &error);
        EXPECT_TRUE(store) << error.toStdString();
        m_initialized = m_initialized || store != nullptr;
        return store;
    }

    // A plain connection to this database, for checks behind the store's back.
    std::unique_ptr<PostgresConnection> connect() {
        auto connection = std::make_unique<PostgresConnection>(settingsFor(url()));
        QString error;
        EXPECT_TRUE(connection->open(&error)) << error.toStdString();
        return connection;
    }

private:
    PostgresConnection m_admin;
    QString m_name;
    bool m_ready = false;
    bool m_initialized = false;
};

} // namespace vendara::test
