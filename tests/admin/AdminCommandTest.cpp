// Drives the vendara-admin program as a clinic administrator would.

#include "AdminProcess.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using Result = vendara::test::AdminResult;

class AdminCommand : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDARA_STORE", "sqlite:" + dir.filePath("clinic.sqlite"));
        env.insert("VENDARA_CONFIG", dir.filePath("vendara.conf"));
        env.insert("VENDARA_DATA_DIR", dir.filePath("data"));
        env.insert("TZ", "Asia/Kolkata");
        return env;
    }

    Result admin(const QStringList &args, const QByteArray &input = {}) {
        return vendara::test::runAdmin(environment(), args, input);
    }
};

} // namespace

TEST_F(AdminCommand, SetGetListAndDeleteKeepTypes) {
    ASSERT_EQ(admin({"init"}).exitCode, 0);
    Result r = admin({"set", "patients/p1", "age=41", "weight=71.5", "name=Meera Nair",
                      "active=true", "seen=@2026-12-13T09:30:00Z", "tags=[1,\"a\"]", "gone=null"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = admin({"get", "patients/p1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(),
              R"({"active":true,"age":41,"gone":null,"id":"p1","name":"Meera Nair",)"
              R"("seen":"2026-12-13T09:30:00Z","tags":[1,"a"],"weight":71.5})");

    admin({"set", "patients/p2", "age=41.0"});
    admin({"set", "patients/p3", "age=\"41\""});
    admin({"set", "patients/p4", "age=7"});
    // Only integers compare with an integer; the double 41.0 equals 41 by value but is kept.
    r = admin({"list", "patients", "--where", "age", ">=", "41"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.count('\n'), 2) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("p1  ") && r.out.contains("p2  age=41.0")) << r.out.toStdString();
    r = admin({"list", "patients", "--order", "age", "--desc"});
    EXPECT_TRUE(r.out.startsWith("p3")) << r.out.toStdString(); // text sorts after numbers

    ASSERT_EQ(admin({"delete", "patients/p1"}).exitCode, 0);
    r = admin({"get", "patients/p1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}

TEST_F(AdminCommand, BadInputGivesOneLineAndANonZeroExit) {
    struct Case {
        QStringList args;
        int exitCode;
        const char *mentions;
    } cases[] = {
        {{"frobnicate"}, 2, "unknown command"},
        {{"get"}, 2, "PATH"},
        {{"get", "no-slash"}, 1, "collection/id"},
        {{"get", "a/b/c"}, 1, "collection/id"},
        {{"set", "patients/p1"}, 2, "field=value"},
        {{"set", "patients/p1", "age=99999999999999999999"}, 2, "64-bit"},
        {{"set", "patients/p1", "seen=@someday"}, 2, "timestamp"},
        {{"list", "patients", "--where", "age", "~", "1"}, 2, "operator"},
        {{"watch", "tomorrow"}, 2, "today"},
        {{"import", "patients", "/nonexistent.json"}, 1, "cannot read"},
        {{"import", "notes", "/dev/zero"}, 1, "larger than 256 MiB"},
        {{"set", "patients/p1", "f=1e999"}, 2, "too large for a double"},
        {{"set", "patients/p1", "f=1e-400"}, 2, "too small for a double"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = admin(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.startsWith("vendara-admin: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.section('\n', 0, 0).contains(c.mentions)) << r.err.toStdString();
    }
    for (const char *command : {"init", "demo", "get", "set", "add", "delete", "list", "today",
                                "watch", "import", "export"}) {
        const Result r = admin({command, "--help"});
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_TRUE(r.out.startsWith("Usage: vendara-admin")) << command;
    }
}

TEST_F(AdminCommand, ExportThenImportRestoresEveryValueExactly) {
    admin({"set", "catalog/x", "count=41", "ratio=41.0", "when=@2026-12-13T09:30:00.000001Z",
           "list=[1,2.5,{\"k\":null}]", "name=\"quoted \\\"text\\\"\""});
    const QString id = admin({"add", "catalog", "n=1"}).out.trimmed();
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{20}$").match(id).hasMatch()) << id.toStdString();
    const Result exported = admin({"export", "catalog"});
    ASSERT_EQ(exported.exitCode, 0);
    QFile file(dir.filePath("catalog.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exported.out.toUtf8());
    file.close();

    ASSERT_EQ(admin({"delete", "catalog/x"}).exitCode, 0);
    const Result imported = admin({"import", "copy", dir.filePath("catalog.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const Result again = admin({"export", "copy"});
    EXPECT_EQ(again.out, exported.out);
    EXPECT_TRUE(again.out.contains(R"("ratio":41.0)")) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(R"("when":{"$timestamp":"2026-12-13T09:30:00.000001Z"})"));
}

TEST_F(AdminCommand, ATooDeepValueIsRefusedAndTheRecordStaysReadable) {
    ASSERT_EQ(admin({"set", "appointments/a1", "patient_first_name=Ravi"}).exitCode, 0);
    const QString deep = QString(65, QLatin1Char('[')) + QString(65, QLatin1Char(']'));
    const Result refused = admin({"set", "appointments/a1", "x=" + deep});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("64 levels deep")) << refused.err.toStdString();

    const Result got = admin({"get", "appointments/a1"});
    EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_TRUE(got.out.contains("Ravi")) << got.out.toStdString();
    EXPECT_FALSE(got.out.contains("x")) << got.out.toStdString();

    const QString atLimit = QString(64, QLatin1Char('[')) + QString(64, QLatin1Char(']'));
    EXPECT_EQ(admin({"set", "appointments/a1", "x=" + atLimit}).exitCode, 0);
    EXPECT_EQ(admin({"get", "appointments/a1"}).exitCode, 0);
}

TEST_F(AdminCommand, ExportOfACollectionWithADamagedRecordFails) {
    ASSERT_EQ(admin({"set", "catalog/good", "n=1"}).exitCode, 0);
    ASSERT_EQ(admin({"set", "catalog/bad", "n=2"}).exitCode, 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("clinic.sqlite").toUtf8(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE documents SET data = x'ff00ff' WHERE id = 'bad'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const Result exported = admin({"export", "catalog"});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_TRUE(exported.out.contains("\"good\"")) << exported.out.toStdString();
    EXPECT_TRUE(exported.err.contains("1 damaged document(s) of catalog"))
        << exported.err.toStdString();
    // A partial update cannot turn the damaged record into just the new field.
    const Result updated = admin({"set", "catalog/bad", "n=3"});
    EXPECT_EQ(updated.exitCode, 1);
    EXPECT_TRUE(updated.err.contains("damaged")) << updated.err.toStdString();
}

TEST_F(AdminCommand, StoredEscapeSequencesNeverReachTheTerminalRaw) {
    const QString name = QStringLiteral("Ravi\x1b[2J\x1b]0;pwned\x07");
    ASSERT_EQ(admin({"set", "appointments/a\x1b[31m", "patient_first_name=" + name}).exitCode, 0);
    for (const QStringList &args :
         {QStringList{"get", "appointments/a\x1b[31m"}, QStringList{"list", "appointments"},
          QStringList{"get", "nowhere/x\x1b[2J"}}) {
        const Result r = admin(args);
        EXPECT_FALSE(r.out.contains(QChar(0x1b)) || r.err.contains(QChar(0x1b)))
            << args.join(' ').toStdString();
    }
    EXPECT_TRUE(admin({"get", "appointments/a\x1b[31m"}).out.contains("Ravi\\u001b[2J"));
    // JSON stays exact: its own escapes, read back as the same text.
    const Result json = admin({"get", "appointments/a\x1b[31m", "--json"});
    EXPECT_TRUE(json.out.contains("\\u001b[2J")) << json.out.toStdString();
}

TEST_F(AdminCommand, DemoClinicShowsInTodayInTimeOrder) {
    const Result demo = admin({"demo"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const Result today = admin({"today"});
    ASSERT_EQ(today.exitCode, 0);
    const QStringList lines = today.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_GE(lines.size(), 10);
    QStringList times;
    for (const QString &line : lines) {
        times << line.section("  ", 1, 1);
    }
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(times, sorted);
    // Running it again replaces the demo documents instead of adding more.
    admin({"demo"});
    EXPECT_EQ(admin({"today"}).out.count('\n'), lines.size());
    // The doctor identifier was generated once and kept in the configuration.
    QFile conf(dir.filePath("vendara.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRegularExpression("doctor_id=[A-Za-z0-9]{20}").match(conf.readAll()).hasMatch());
}

TEST_F(AdminCommand, WatchTodayPrintsAChangeFromAnotherProcess) {
    ASSERT_EQ(admin({"demo"}).exitCode, 0);
    QProcess watcher;
    watcher.setProcessEnvironment(environment());
    watcher.start(VENDARA_ADMIN_BINARY, {"watch", "today"});
    QString out;
    auto readSome = [&] {
        out += QString::fromUtf8(watcher.readAllStandardOutput());
        return false;
    };
    ASSERT_TRUE(vendara::test::waitUntil(
        [&] {
            readSome();
            return out.contains("watching");
        },
        10000))
        << out.toStdString();

    ASSERT_EQ(admin({"set", "appointments/DemoAppointment00010", "appointment_status=2"}).exitCode,
              0);
    ASSERT_TRUE(vendara::test::waitUntil(
        [&] {
            readSome();
            return out.contains("modified DemoAppointment00010");
        },
        5000))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("modified DemoAppointment00010 .*status=2")));

    ASSERT_EQ(admin({"delete", "appointments/DemoAppointment00001"}).exitCode, 0);
    ASSERT_TRUE(vendara::test::waitUntil(
        [&] {
            readSome();
            return out.contains("removed DemoAppointment00001");
        },
        5000));
    watcher.terminate();
    EXPECT_TRUE(watcher.waitForFinished(5000));
    EXPECT_EQ(watcher.exitCode(), 0);
}

TEST_F(AdminCommand, AccountCommandsReachTheSameStore) {
    QFile password(dir.filePath("password"));
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("correct horse battery staple\n");
    password.close();
    const Result added =
        admin({"account", "add", "rao", "--password-file", dir.filePath("password")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_FALSE(added.out.contains("correct horse")) << added.out.toStdString();
    EXPECT_EQ(admin({"account", "list"}).out.trimmed(), QStringLiteral("rao"));
    EXPECT_NE(
        admin({"account", "add", "rao", "--password-file", dir.filePath("password")}).exitCode, 0);
    // Accounts are not documents.
    EXPECT_TRUE(admin({"list", "accounts"}).out.isEmpty());
}
