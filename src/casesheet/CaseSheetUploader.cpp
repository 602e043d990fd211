/*
 * Files a document for an appointment by turning the options into a DocumentFiling record and
 * handing it, with the PDF, to fileDocument, which does the storing and the writing. This file
 * only names the object, picks the field and completion flag, and refuses an empty identifier
 * early. When the options ask for it, both the early refusal and a failed upload hide the loading
 * overlay.
 */
#include "casesheet/CaseSheetUploader.h"

#include "model/DocumentFiling.h"
#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "views/LoadingOverlay.h"

namespace vendara {

namespace {

const QString ErrorPrefix = QStringLiteral("Error : ");

void report(const QString &description) {
    Console::line(ErrorPrefix + description);
}

} // namespace

QString CaseSheetUploader::objectName(const QString &appointmentId) {
    return objectName(appointmentId, Options());
}

// Example: "A1" with the default options gives "A1.pdf"; with estimateOptions it gives
// "A1-estimate.pdf".
QString CaseSheetUploader::objectName(const QString &appointmentId, const Options &options) {
    return appointmentId + options.objectSuffix;
}

CaseSheetUploader::Options CaseSheetUploader::estimateOptions() {
    Options options;
    options.objectSuffix = QStringLiteral("-estimate.pdf");
    options.addressField = QStringLiteral("estimate_url");
    options.documentName = QStringLiteral("estimate");
    options.marksCompleted = false; // an estimate comes before the treatment
    return options;
}

void CaseSheetUploader::upload(FileStore &files, DocumentStore &documents,
                               const QString &appointmentId, const QByteArray &pdf, Options options,
                               Finished finished) {
    // A no-op is put in place, so fail and fileDocument can always call it.
    if (!finished) {
        finished = [](const std::optional<QUrl> &) {};
    }
    // Captures options and finished by copy, so the posted failure still has them after upload has
    // returned.
    const auto fail = [options, finished](const QString &description) {
        if (options.removesLoadingOverlayOnFailure) {
            hideLoadingOverlay();
        }
        report(description);
        finished(std::nullopt);
    };
    if (appointmentId.isEmpty()) {
        // As the upload's own failure would: later, never from inside this call.
        MainQueue::post([fail, options] {
            fail(options.documentName +
                 QStringLiteral(" not stored: the appointment has no identifier"));
        });
        return;
    }
    DocumentFiling filing;
    filing.appointmentId = appointmentId;
    filing.objectName = objectName(appointmentId, options);
    filing.urlField = options.addressField;
    filing.marksCompleted = options.marksCompleted;
    if (options.removesLoadingOverlayOnFailure) {
        filing.uploadFailed = [] { hideLoadingOverlay(); };
    }
    fileDocument(files, documents, filing, pdf, std::move(finished));
}

} // namespace vendara
