#pragma once

// vendara-admin run against a fresh store of each backend the test machine has.

#include "AdminProcess.h"
#include "store/PostgresTestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vendara::test {

// "sqlite", and "postgres" where the test server is configured.
inline std::vector<std::string> adminBackends() {
    std::vector<std::string> names{"sqlite"};
    if (PostgresTestDatabase::available()) {
        names.push_back("postgres");
    }
    return names;
}

// Parameterised by a backend name from adminBackends(); the store is initialised.
class AdminBackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == "postgres") {
            database = std::make_unique<PostgresTestDatabase>();
            ASSERT_TRUE(database->ready());
        }
        ASSERT_EQ(admin({"init"}).exitCode, 0);
    }

    // What a test adds to the program's environment.
    virtual void addEnvironment(QProcessEnvironment &) const {}

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (database) {
            env.insert("VENDARA_STORE", database->url());
            env.insert("VENDARA_STORE_PASSWORD",
                       qEnvironmentVariable("VENDARA_TEST_POSTGRES_PASSWORD"));
        } else {
            env.insert("VENDARA_STORE", "sqlite:" + dir.filePath("clinic.sqlite"));
        }
        env.insert("VENDARA_CONFIG", dir.filePath("vendara.conf"));
        env.insert("VENDARA_DATA_DIR", dir.filePath("data"));
        addEnvironment(env);
        return env;
    }

    AdminResult admin(const QStringList &args, const QByteArray &input = {}) {
        return runAdmin(environment(), args, input);
    }

    QTemporaryDir dir;
    std::unique_ptr<PostgresTestDatabase> database;
};

} // namespace vendara::test
