/*
 * Checks where Settings takes a value from and what it refuses, each test working in a scratch
 * folder from QTemporaryDir. As the cases show, a key is looked up first in an environment
 * variable named by the prefix plus the key in capitals, then in the settings file, then in the
 * caller's fallback. secret() reads the path stored under the key plus _file, and refuses files
 * with any group or other permission bit. The last test replaces the process-wide application
 * source, so it must put back the one the test main installed before it ends, or later tests would
 * read from its scratch folder.
 */
#include "platform/base/Settings.h"
#include "model/Configuration.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vendara;
using vendara::test::ScopedEnv;

namespace {

TEST(Settings, EnvironmentThenFileThenFallback) {
    QTemporaryDir dir;
    // The sub folder does not exist yet, so the setValue below succeeds only if Settings creates
    // the file's parent folder when it writes.
    Settings settings(dir.filePath(QStringLiteral("sub/app.conf")),
                      QStringLiteral("SETTINGSTEST_"));
    ASSERT_TRUE(settings.setValue(QStringLiteral("printers"), QStringLiteral("ipp://file")));
    struct Case {
        const char *environment;
        const char *expected;
    } cases[] = {
        {"", "ipp://file"},         // the file, written into a folder made on demand
        {"ipp://env", "ipp://env"}, // the variable wins
    };
    // Each ScopedEnv ends with its iteration, so every case starts from its own environment
    // setting and not from the previous one's.
    for (const auto &c : cases) {
        const ScopedEnv env("SETTINGSTEST_PRINTERS", c.environment);
        EXPECT_EQ(settings.value(QStringLiteral("printers")), QString::fromUtf8(c.expected));
    }
    // A key found neither in the environment nor in the file returns the second argument
    // unchanged.
    EXPECT_EQ(settings.value(QStringLiteral("absent"), QStringLiteral("fallback")),
              QStringLiteral("fallback"));

    // Without a prefix no variable is read; without a file nothing can be written.
    const ScopedEnv bare("PRINTERS", "ipp://bare");
    // Same file, but no prefix: the PRINTERS variable set just above must be ignored, so the value
    // still comes from the file.
    Settings unprefixed(dir.filePath(QStringLiteral("sub/app.conf")), QString());
    EXPECT_EQ(unprefixed.value(QStringLiteral("printers")), QStringLiteral("ipp://file"));
    // A default-constructed Settings has neither file nor prefix, so a read gives an empty string
    // and setValue reports failure by returning false.
    Settings none;
    EXPECT_TRUE(none.value(QStringLiteral("printers")).isEmpty());
    EXPECT_FALSE(none.setValue(QStringLiteral("printers"), QStringLiteral("x")));
}

TEST(Settings, SecretFileReadableByOthersIsRefused) {
    QTemporaryDir dir;
    const QString secretPath = dir.filePath(QStringLiteral("secret"));
    QFile file(secretPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("s3cret\n");
    file.close();
    Settings settings(dir.filePath(QStringLiteral("app.conf")), QStringLiteral("SETTINGSTEST_"));
    // secret("token") reads the path stored under token_file, so this points it at the file
    // written above.
    ASSERT_TRUE(settings.setValue(QStringLiteral("token_file"), secretPath));

    // Mode 0600 (owner read and write) is accepted, and the trailing newline written to the file
    // is not part of the returned secret.
    ASSERT_TRUE(QFile::setPermissions(secretPath, QFile::ReadOwner | QFile::WriteOwner));
    QString error;
    EXPECT_EQ(settings.secret(QStringLiteral("token"), &error), QStringLiteral("s3cret"));
    EXPECT_TRUE(error.isEmpty());

    // Adding read permission for others alone is enough: the secret comes back empty and the error
    // carries the chmod 600 hint.
    ASSERT_TRUE(
        QFile::setPermissions(secretPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    EXPECT_TRUE(settings.secret(QStringLiteral("token"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("chmod 600"))) << error.toStdString();

    // Any access for the group or others is refused, and the message names the mode found.
    struct Mode {
        mode_t mode;
        bool accepted;
    };
    // Octal modes: any owner bits pass (0400, 0600, 0700), while any group bit (0640, 0620, 0610)
    // or other bit (0604, 0666) is refused, including write-only and execute-only bits.
    const Mode modes[] = {{0400, true},  {0600, true},  {0700, true},  {0640, false},
                          {0620, false}, {0610, false}, {0604, false}, {0666, false}};
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.mode);
        // chmod takes the file name in the local 8-bit encoding, hence encodeName; ASSERT stops
        // the loop if the mode could not be set.
        ASSERT_EQ(::chmod(QFile::encodeName(secretPath).constData(), m.mode), 0);
        // Cleared on each pass, so an accepted mode is checked against an empty error and not
        // against the previous case's message.
        error.clear();
        const QString secret = settings.secret(QStringLiteral("token"), &error);
        EXPECT_EQ(secret, m.accepted ? QStringLiteral("s3cret") : QString());
        if (m.accepted) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            // arg(m.mode, 0, 8) writes the mode in octal with no padding, so 0640 gives "640" and,
            // after the literal 0, "has mode 0640".
            EXPECT_EQ(error, QStringLiteral("secrets file %1 has mode 0%2: it must be readable by "
                                            "its owner only (chmod 600 %1)")
                                 .arg(secretPath)
                                 .arg(m.mode, 0, 8));
        }
    }
    // Back to an accepted mode, so the later switch back to secretPath and the environment check
    // start from a file that would be read.
    ASSERT_EQ(::chmod(QFile::encodeName(secretPath).constData(), 0600), 0);
    // A folder is not a secrets file; a missing file says so.
    ASSERT_TRUE(settings.setValue(QStringLiteral("token_file"), dir.path()));
    // The folder gets an owner-only mode, so its refusal below can come only from its type and not
    // from its permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
    EXPECT_TRUE(settings.secret(QStringLiteral("token"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
    // Appending x names a file that does not exist, which gives the "cannot read" message.
    ASSERT_TRUE(settings.setValue(QStringLiteral("token_file"), secretPath + QStringLiteral("x")));
    EXPECT_TRUE(settings.secret(QStringLiteral("token"), &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read secrets file")))
        << error.toStdString();
    ASSERT_TRUE(settings.setValue(QStringLiteral("token_file"), secretPath));

    // With SETTINGSTEST_TOKEN set, the variable wins over the file, as it does for value(); the
    // error pointer can be left out.
    const ScopedEnv env("SETTINGSTEST_TOKEN", "from-env");
    EXPECT_EQ(settings.secret(QStringLiteral("token")), QStringLiteral("from-env"));
}

TEST(Settings, ApplicationSettingsAreReadAfreshFromTheirSource) {
    QTemporaryDir dir;
    int made = 0;
    // The lambda counts how often it is called; made must reach two after two application() calls.
    Settings::setApplicationSource([&] {
        ++made;
        return Settings(dir.filePath(QStringLiteral("app.conf")), QStringLiteral("SETTINGSTEST_"));
    });
    {
        // The first variable lives in its own block, so it is gone before the second ScopedEnv
        // sets the same name.
        const ScopedEnv env("SETTINGSTEST_CUPS_SERVER", "first");
        EXPECT_EQ(Settings::application().value(QStringLiteral("cups_server")),
                  QStringLiteral("first"));
    }
    const ScopedEnv env("SETTINGSTEST_CUPS_SERVER", "second");
    EXPECT_EQ(Settings::application().value(QStringLiteral("cups_server")),
              QStringLiteral("second"));
    // One construction per application() call: nothing is cached between calls, which is how the
    // second value is seen.
    EXPECT_EQ(made, 2);
    // With an empty source, application() still returns settings, and reading from them gives an
    // empty value.
    Settings::setApplicationSource({});
    EXPECT_TRUE(Settings::application().value(QStringLiteral("cups_server")).isEmpty());
    // Back to what the test main installed, for the tests after this one.
    Configuration::useAsApplicationSettings();
}

} // namespace
