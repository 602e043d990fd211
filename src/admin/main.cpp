#include "admin/AdminTool.h"
#include "admin/CommandLine.h"
#include "platform/base/AllocatorTuning.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

QtMessageHandler qtMessages = nullptr;

// Without a login session (root in CI, a service) there is no XDG_RUNTIME_DIR, and a starting
// GUI application warns when it looks there for a Wayland socket that the offscreen platform
// never uses. The tool's output stays its own.
void withoutRuntimeDirWarning(QtMsgType type, const QMessageLogContext &context,
                              const QString &message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
        return;
    }
    if (qtMessages) {
        qtMessages(type, context, message);
    }
}

// Text needs the fonts a GUI application finds; the offscreen platform needs no display, and
// the tool shows no window anyway.
std::unique_ptr<QCoreApplication> guiApplication(int &argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtMessages = qInstallMessageHandler(withoutRuntimeDirWarning);
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(qtMessages);
    return app;
}

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse();
    if (auto error = vendara::CommandLine::checkEncoding(argc, argv)) {
        std::fprintf(stderr, "vendara-admin: %s\n", qPrintable(*error));
        return 2;
    }
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Qt is given the program's name only: every word after it is the tool's, none Qt's own
    // (a GUI application would take -platform or -reverse for itself).
    int qtArgc = 1;
    std::unique_ptr<QCoreApplication> app = vendara::AdminTool::needsGuiApplication(arguments)
                                                ? guiApplication(qtArgc, argv)
                                                : std::make_unique<QCoreApplication>(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vendara-admin"));
    vendara::Configuration::useAsApplicationSettings();
    vendara::AdminTool tool{vendara::Configuration()};
    return tool.run(arguments);
}
