#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vendara {

// The user's documents folder, where the last printed document is kept.
QString documentsFolder();

// Writes `pdf` as "pdfName.pdf" in `folder` (created when missing), replacing the previous
// file atomically: a reader sees the old file or the new one, never a part. Returns the
// file's path; nullopt, with an "Error : " console line, when it cannot be written, so that
// the print dialog is not handed the previously printed document.
std::optional<QString> savePrintFile(const QByteArray &pdf,
                                     const QString &folder = documentsFolder());

} // namespace vendara
