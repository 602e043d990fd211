#include "admin/AdminTool.h"
#include "admin/CommandLine.h"
#include "platform/base/AllocatorTuning.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse();
    if (auto error = vendara::CommandLine::checkEncoding(argc, argv)) {
        std::fprintf(stderr, "vendara-admin: %s\n", qPrintable(*error));
        return 2;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vendara-admin"));
    vendara::Configuration::useAsApplicationSettings();
    vendara::AdminTool tool{vendara::Configuration()};
    return tool.run(QCoreApplication::arguments().mid(1));
}
