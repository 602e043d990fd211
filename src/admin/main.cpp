#include "AdminTool.h"
#include "platform/AllocatorTuning.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vendara-admin"));
    vendara::Configuration::useAsApplicationSettings();
    vendara::AdminTool tool{vendara::Configuration()};
    return tool.run(QCoreApplication::arguments().mid(1));
}
