#include "CaseSheetUploader.h"

#include "model/DocumentFiling.h"
#include "platform/Console.h"
#include "platform/MainQueue.h"
#include "views/LoadingOverlay.h"

namespace vendara {

namespace {

const QString ErrorPrefix = QStringLiteral("Error : ");

void report(const QString &description) {
    Console::line(ErrorPrefix + description);
}

} // namespace

QString CaseSheetUploader::objectName(const QString &appointmentId) {
    return appointmentId + QStringLiteral(".pdf");
}

void CaseSheetUploader::upload(FileStore &files, DocumentStore &documents,
                               const QString &appointmentId, const QByteArray &pdf, Options options,
                               Finished finished) {
    if (!finished) {
        finished = [](const std::optional<QUrl> &) {};
    }
    const auto fail = [options, finished](const QString &description) {
        if (options.removesLoadingOverlayOnFailure) {
            hideLoadingOverlay();
        }
        report(description);
        finished(std::nullopt);
    };
    if (appointmentId.isEmpty()) {
        // As the upload's own failure would: later, never from inside this call.
        MainQueue::post([fail] {
            fail(QStringLiteral("case sheet not stored: the appointment has no identifier"));
        });
        return;
    }
    DocumentFiling filing;
    filing.appointmentId = appointmentId;
    filing.objectName = objectName(appointmentId);
    filing.urlField = QStringLiteral("case_sheet_url");
    if (options.removesLoadingOverlayOnFailure) {
        filing.uploadFailed = [] { hideLoadingOverlay(); };
    }
    fileDocument(files, documents, filing, pdf, std::move(finished));
}

} // namespace vendara
