// The words of each command as an administrator may mistype them: options anywhere, a missing
// value, an unknown option. Each gives its one line and the bad-usage status, or its help.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Points the store, config and data directory into dir, so runs sharing one dir share one sqlite
// store and nothing outside it; stdin is closed at once, so no command gets input.
Outcome runAdmin(const QTemporaryDir &dir, const QStringList &args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDARA_STORE", "sqlite:" + dir.filePath("clinic.sqlite"));
    env.insert("VENDARA_CONFIG", dir.filePath("vendara.conf"));
    env.insert("VENDARA_DATA_DIR", dir.filePath("data"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(VENDARA_ADMIN_BINARY, args);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(20000)) << args.join(' ').toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// No init runs here: each mistyped command must fail with status 2, an exact first line on stderr
// and nothing on stdout.
TEST(AdminUsage, MistypedWordsGiveOneLineAndStatusTwo) {
    const QTemporaryDir dir;
    struct Case {
        QStringList args;
        const char *firstLine;
    } cases[] = {
        {{"--bogus"}, "vendara-admin: unknown command \"--bogus\""},
        {{"list", "patients", "--order"}, "vendara-admin: --order needs a FIELD"},
        {{"list", "patients", "--where", "age", "=="},
         "vendara-admin: --where needs FIELD OP VALUE"},
        {{"list", "patients", "--bogus"}, "vendara-admin: unexpected \"--bogus\""},
        {{"list", "patients", "extra"}, "vendara-admin: unexpected \"extra\""},
        {{"today", "--json", "-x"}, "vendara-admin: unexpected \"-x\""},
        {{"get", "--bogus=1", "p/1"}, "vendara-admin: unexpected \"--bogus=1\""},
        {{"init", "now"}, "vendara-admin: init takes no arguments"},
        {{"account", "list", "--password-file"},
         "vendara-admin account: --password-file needs a FILE"},
        {{"account", "--frob", "list"}, "vendara-admin account: unknown option --frob"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = runAdmin(dir, c.args);
        EXPECT_EQ(r.exitCode, 2);
        // Only the first stderr line is compared, so more lines may follow it.
        EXPECT_EQ(r.err.section('\n', 0, 0), QString::fromUtf8(c.firstLine));
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

TEST(AdminUsage, OptionsGoAnywhereAfterTheCommand) {
    const QTemporaryDir dir;
    // Ages 41 and 7 are set bare and p3's age in quotes; of the three, only p1 and p2 are expected
    // in the listing.
    ASSERT_EQ(runAdmin(dir, {"init"}).exitCode, 0);
    for (const auto &words :
         {QStringList{"set", "patients/p1", "age=41"}, QStringList{"set", "patients/p2", "age=7"},
          QStringList{"set", "patients/p3", "age=\"-1\""}}) {
        ASSERT_EQ(runAdmin(dir, words).exitCode, 0);
    }
    // A value that looks like an option stays the value of --where.
    Outcome r = runAdmin(
        dir, {"list", "--desc", "--where", "age", "!=", "-5", "--order=age", "patients", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Descending by age gives p1 (41) first, then p2 (7).
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(lines[0].contains("\"id\":\"p1\"")) << r.out.toStdString();
    EXPECT_TRUE(lines[1].contains("\"id\":\"p2\"")) << r.out.toStdString();

    // Help wins wherever it is, even next to a word the command does not know.
    for (const auto &words : {QStringList{"get", "--bogus", "--help"}, QStringList{"-h"},
                              QStringList{"help"}, QStringList{"list", "patients", "-h"}}) {
        // Each of these forms prints the usage text to stdout with status 0, not a usage error.
        r = runAdmin(dir, words);
        EXPECT_EQ(r.exitCode, 0) << words.join(' ').toStdString();
        EXPECT_TRUE(r.out.startsWith("Usage: vendara-admin")) << words.join(' ').toStdString();
    }
    // The account command has its own usage text, which starts with its add form.
    r = runAdmin(dir, {"account", "list", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("Usage: vendara-admin account add"));
}

} // namespace
