#include "StoreBackends.h"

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

} // namespace

std::vector<std::string> testableBackends()
{
    return {"sqlite"};
}

std::unique_ptr<StoreBackend> makeBackend(const std::string &name)
{
    if (name == "sqlite") {
        return std::make_unique<SqliteBackend>();
    }
    return nullptr;
}

} // namespace vendara::test
