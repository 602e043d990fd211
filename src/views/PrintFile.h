#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vendara {

class PrintControllerDelegate;
struct PrintInfo;
class ViewController;

// The user's documents folder, where the last printed document is kept.
QString documentsFolder();

// Writes `pdf` as "pdfName.pdf" in `folder` (created when missing), owner-only (0600), replacing
// the previous file atomically: a reader sees the old file or the new one, never a part. Returns the
// file's path; nullopt, with an "Error : " console line, when it cannot be written, so that
// the print dialog is not handed the previously printed document.
std::optional<QString> savePrintFile(const QByteArray &pdf,
                                     const QString &folder = documentsFolder());

// The one way a printed document of the clinic reaches the print dialog: `pdf` becomes the
// print file and the shared dialog is shown over `presenter` with `info`, duplex and
// orientation as given, without the copies control, `delegate` hearing of it. Every document
// shares the one print file, so while the dialog is up for another document the file is left
// alone (that dialog prints what it was shown with) and false is returned; false too when the
// file cannot be written or the dialog cannot be shown.
bool printDocument(const QByteArray &pdf, const PrintInfo &info, PrintControllerDelegate *delegate,
                   ViewController *presenter, const QString &folder = documentsFolder());

} // namespace vendara
