#include "model/Configuration.h"
#include "platform/ui/Style.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test process gets its own config and data folders, so no test reads the user's.
int main(int argc, char **argv) {
    // pam_wrapper (preloaded) set up at the first pam_start instead of at every start: see
    // VENDARA_SCREEN_TEST_ENVIRONMENT.
    if (qgetenv("VENDARA_TEST_PAM_WRAPPER") == "1") {
        qputenv("PAM_WRAPPER", "1");
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    const QString runtime = QDir(home.path()).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Screens look as in the app: the one style sheet.
    vendara::Style::install(app, vendara::AppStyleSheet);
    // As the programs do: the platform's services read the clinic's configuration.
    vendara::Configuration::useAsApplicationSettings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
