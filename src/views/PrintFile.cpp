/*
 * Turns a PDF held in memory into the one print file in a folder and hands that file to the shared
 * print controller. printDocument checks for an open dialog first, then saves through
 * savePrintFile, and only then sets up and presents the controller. An open dialog or a failed
 * save therefore stops it before anything is shown.
 */
#include "views/PrintFile.h"

#include "platform/base/Console.h"
#include "platform/files/PrivateFiles.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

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
    // An empty folder fails here, which is what documentsFolder gives when Qt knows no documents
    // location; mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return fail(QStringLiteral("the folder cannot be created"));
    }
    // Owner-only: the sheet is a patient's record, and the folder is shared with whatever else
    // the user keeps there.
    QString why;
    if (!PrivateFiles::writeFile(path, pdf, &why)) {
        Console::line(QStringLiteral("Error : %1").arg(why));
        return std::nullopt;
    }
    return path;
}

bool printDocument(const QByteArray &pdf, const PrintInfo &info, PrintControllerDelegate *delegate,
                   ViewController *presenter, const QString &folder) {
    PrintController *printer = PrintController::shared();
    // Checked before the file is written, so the file an open dialog is printing is not replaced
    // under it.
    if (printer->printerOptions()) {
        Console::line(QStringLiteral("Error : the print dialog is already open"));
        return false;
    }
    const std::optional<QString> path = savePrintFile(pdf, folder);
    if (!path) {
        return false;
    }
    printer->setDelegate(delegate);
    printer->setPrintInfo(info);
    printer->setPrintingItem(QUrl::fromLocalFile(*path));
    printer->setShowsNumberOfCopies(false);
    return printer->present(presenter, true);
}

} // namespace vendara
