#pragma once

#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "store/StoreFactory.h"
#include "store/files/DirFileStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vendara::test {

// A test with a real SQLite store, new in a temporary folder of its own and opened the way
// the app opens the configured one.
class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        QString error;
        m_store = openDocumentStore(QStringLiteral("sqlite:") +
                                        m_temp.filePath(QStringLiteral("clinic.sqlite")),
                                    Configuration(m_temp.filePath(QStringLiteral("vendara.conf"))),
                                    &error, StoreOpenMode::Initialize);
        ASSERT_TRUE(m_store) << error.toStdString();
    }

    QTemporaryDir m_temp;
    std::unique_ptr<DocumentStore> m_store;
};

// The same with a folder file storage at files/ beside the store, for the screens that file
// what they print.
class SqliteStoreAndFilesTest : public SqliteStoreTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SqliteStoreTest::SetUp());
        QString error;
        m_files = DirFileStore::open(m_temp.filePath(QStringLiteral("files")), &error);
        ASSERT_TRUE(m_files) << error.toStdString();
    }

    std::unique_ptr<DirFileStore> m_files;
};

} // namespace vendara::test
