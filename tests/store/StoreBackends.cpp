#include "StoreBackends.h"

#include "PostgresTestDatabase.h"
#include "store/SqliteDocumentStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vendara::test {

namespace {

class SqliteBackend : public StoreBackend {
public:
    std::unique_ptr<DocumentStore> open() override
    {
        QString error;
        auto store = SqliteDocumentStore::open(m_dir.filePath(QStringLiteral("store.sqlite")), &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

private:
    QTemporaryDir m_dir;
};

// A fresh database per test on the server the test script started.
class PostgresBackend : public StoreBackend {
public:
    std::unique_ptr<DocumentStore> open() override
    {
        if (!m_database.ready()) {
            return nullptr;
        }
        return m_database.open();
    }

private:
    PostgresTestDatabase m_database;
};

} // namespace

std::vector<std::string> testableBackends()
{
    std::vector<std::string> names = {"sqlite"};
    if (PostgresTestDatabase::available()) {
        names.push_back("postgres");
    }
    return names;
}

std::unique_ptr<StoreBackend> makeBackend(const std::string &name)
{
    if (name == "sqlite") {
        return std::make_unique<SqliteBackend>();
    }
    if (name == "postgres" && PostgresTestDatabase::available()) {
        return std::make_unique<PostgresBackend>();
    }
    return nullptr;
}

} // namespace vendara::test
