// vendara-admin import against each store backend: the whole file or nothing.

#include "AdminBackendTest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <pwd.h>
#include <unistd.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Fixture run once per store backend; admin() and dir come from AdminBackendTest, and each test's
// commands act on one store that starts empty for the test.
class AdminImport : public AdminBackendTest {
protected:
    // Writes json into dir and returns the full path to pass to the import command; WriteOnly
    // truncates, so each loop pass can reuse "bad.json"; a failed open is recorded as a test
    // failure but the path is still returned.
    QString file(const QString &name, const QByteArray &json) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(json);
        return out.fileName();
    }
};

TEST_P(AdminImport, AnImportThatFailsInItsLastDocumentLeavesTheStoreExactlyAsBefore) {
    // The two documents and the export taken next form the baseline; "replaced" is overwritten by
    // every file below, so any document written before a fault would change the export.
    ASSERT_EQ(admin({"set", "appointments/kept", "patient_first_name=Ravi", "n=1"}).exitCode, 0);
    ASSERT_EQ(admin({"set", "appointments/replaced", "patient_first_name=Meera"}).exitCode, 0);
    const AdminResult before = admin({"export", "appointments"});
    ASSERT_EQ(before.exitCode, 0);

    // 65 nested arrays, past the 64 levels the expected error text names.
    const QByteArray deep = QByteArray(65, '[') + QByteArray(65, ']');
    struct Case {
        const char *what;
        QByteArray last;
        const char *mentions;
    } cases[] = {
        {"nested too deep", R"({"id":"zz","x":)" + deep + "}", "64 levels deep"},
        {"empty field name", R"({"id":"zz","":1})", "field name"},
    };
    // More documents than the tool hands the store in one part: the parts before the fault are
    // already written, inside the one transaction, when the fault is read.
    constexpr int Documents = 4500;
    // Each case builds the same file: one update of "replaced", 4500 new documents i0 to i4499,
    // one document with no id, then that case's faulty document last.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray json = R"([{"id":"replaced","patient_first_name":"Changed"})";
        for (int i = 0; i < Documents; ++i) {
            json += QStringLiteral(R"(,{"id":"i%1","n":%1})").arg(i).toUtf8();
        }
        json += R"(,{"patient_first_name":"generated id"},)" + c.last + "]";
        const AdminResult imported = admin({"import", "appointments", file("bad.json", json)});
        // A bad document gives status 1, and stderr must name the fault.
        EXPECT_EQ(imported.exitCode, 1);
        EXPECT_TRUE(imported.err.contains(c.mentions)) << imported.err.toStdString();
        const AdminResult after = admin({"export", "appointments"});
        // An identical export shows that the documents read before the fault, including the update
        // of "replaced", were all undone.
        EXPECT_EQ(after.out, before.out);
    }

    // The same file without its faulty last document lands whole.
    QByteArray good = R"([{"id":"replaced","patient_first_name":"Changed"})";
    for (int i = 0; i < Documents; ++i) {
        good += QStringLiteral(R"(,{"id":"i%1","n":%1})").arg(i).toUtf8();
    }
    good += "]";
    // 1 update plus 4500 new documents, hence the count Documents + 1 in the message.
    const AdminResult imported = admin({"import", "appointments", file("good.json", good)});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out.trimmed(),
              QStringLiteral("imported %1 documents into appointments").arg(Documents + 1));
    const AdminResult replaced = admin({"get", "appointments/replaced", "--json"});
    EXPECT_EQ(replaced.out.trimmed(), R"({"id":"replaced","patient_first_name":"Changed"})");
    // "kept", "replaced" and the 4500 new ids give Documents + 2 "id" keys; "replaced" is updated
    // in place, not added a second time.
    EXPECT_EQ(admin({"export", "appointments"}).out.count("\"id\""), Documents + 2);
}

TEST_P(AdminImport, EachWriteOfTheToolLeavesOneAuditRecordNamingTheSystemUser) {
    const passwd *user = getpwuid(geteuid());
    ASSERT_TRUE(user);
    const QString actor = QStringLiteral("admin:") + QString::fromLocal8Bit(user->pw_name);
    // a1 is created with notes given before case_category; the audit record below lists the names
    // in sorted order, without their values.
    ASSERT_EQ(admin({"set", "appointments/a1", "notes=private words", "case_category=2"}).exitCode,
              0);
    ASSERT_EQ(admin({"set", "appointments/a2", "n=1"}).exitCode, 0);
    const QString deep = QString(65, QLatin1Char('[')) + QString(65, QLatin1Char(']'));
    // The 65-deep value is refused with status 1, so a1's only record stays its create.
    ASSERT_EQ(admin({"set", "appointments/a1", "x=" + deep}).exitCode, 1); // refused: no record

    const AdminResult one = admin({"audit", "--json", "--document", "appointments/a1"});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QStringList lines = one.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << one.out.toStdString();
    const QJsonObject record = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(record["actor"].toString(), actor);
    EXPECT_EQ(record["action"].toString(), "create");
    EXPECT_EQ(record["document"].toString(), "appointments/a1");
    EXPECT_EQ(record["fields"].toArray(), QJsonArray({"case_category", "notes"}));
    // Field values such as "private words" never reach the audit output.
    EXPECT_FALSE(one.out.contains("private"));

    const AdminResult all = admin({"audit"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // Plain output has one line per successful write, here a1 and a2, with columns separated by
    // two spaces.
    EXPECT_EQ(all.out.count('\n'), 2) << all.out.toStdString();
    EXPECT_TRUE(all.out.contains(actor + "  create  appointments/a2  n")) << all.out.toStdString();
    // A --since after every record prints nothing; an unparseable date is a usage error, status 2.
    EXPECT_EQ(admin({"audit", "--since", "2999-01-01"}).out, "");
    EXPECT_EQ(admin({"audit", "--since", "someday"}).exitCode, 2);
}

} // namespace

// Each backend name from adminBackends() also becomes the suffix of the test name, so it must be
// usable in a test name.
INSTANTIATE_TEST_SUITE_P(Backends, AdminImport, ::testing::ValuesIn(adminBackends()),
                         [](const auto &info) { return info.param; });
