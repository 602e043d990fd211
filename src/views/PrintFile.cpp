#include "PrintFile.h"

#include "platform/Console.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace vendara {

QString documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<QString> savePrintFile(const QByteArray &pdf, const QString &folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("pdfName.pdf"));
    const auto fail = [&path](const QString &why) -> std::optional<QString> {
        Console::line(QStringLiteral("Error : cannot write %1: %2").arg(path, why));
        return std::nullopt;
    };
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return fail(QStringLiteral("the folder cannot be created"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString());
    }
    if (file.write(pdf) != pdf.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return path;
}

} // namespace vendara
