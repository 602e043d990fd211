#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vendara {

class DocumentStore;
class FileStore;

// Files a case sheet, or another document of an appointment: the PDF goes to the root of the
// clinic's file storage as "<appointment id>.pdf" (content type "application/pdf", replacing an
// earlier one), then its download address goes into "case_sheet_url" of the appointment's
// document, which the same write marks completed ("appointment_status" 4). Other documents
// name their object and field in the options and leave the state alone. Failures are
// written to the console as "Error : " and the description; the appointment is then left as
// it was. An appointment without identifier is refused: its sheet would be filed as ".pdf"
// over every other such sheet.
class CaseSheetUploader {
public:
    struct Options {
        // Whoever shows the loading overlay while filing: it is removed when the upload fails.
        bool removesLoadingOverlayOnFailure = false;
        // Put after the appointment id to name the object.
        QString objectSuffix = QStringLiteral(".pdf");
        // The appointment's field that gets the address.
        QString addressField = QStringLiteral("case_sheet_url");
        // What is filed, for the console.
        QString documentName = QStringLiteral("case sheet");
        // Filing ends the consultation: the same write marks the appointment completed.
        bool marksCompleted = true;
    };
    // The estimate sheet: "<appointment id>-estimate.pdf", linked from "estimate_url".
    static Options estimateOptions();
    // The end of the chain, on the main thread: the address written into the appointment,
    // or nullopt when the chain stopped.
    using Finished = std::function<void(const std::optional<QUrl> &address)>;

    // Starts the chain and returns at once. It runs to its end whatever happens to the
    // caller; the stores must outlive it (they are the application's).
    static void upload(FileStore &files, DocumentStore &documents, const QString &appointmentId,
                       const QByteArray &pdf, Options options, Finished finished = {});
    static void upload(FileStore &files, DocumentStore &documents, const QString &appointmentId,
                       const QByteArray &pdf, Finished finished = {}) {
        upload(files, documents, appointmentId, pdf, Options(), std::move(finished));
    }

    // "<appointment id>.pdf", or with the options' suffix.
    static QString objectName(const QString &appointmentId);
    static QString objectName(const QString &appointmentId, const Options &options);
};

} // namespace vendara
