#include "CaseSheetUploader.h"

#include "model/CloudAppointmentData.h"
#include "model/DocumentStore.h"
#include "model/FileStore.h"
#include "platform/Console.h"
#include "platform/MainQueue.h"
#include "views/LoadingOverlay.h"

#include <QPointer>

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
        MainQueue::post([fail, options] {
            fail(options.documentName +
                 QStringLiteral(" not stored: the appointment has no identifier"));
        });
        return;
    }
    const FileRef object = files.child(objectName(appointmentId, options));
    // The store's completions never outlive it; the document store is checked.
    const QPointer<FileStore> fileStore = &files;
    const QPointer<DocumentStore> documentStore = &documents;
    // The same link goes with the upload, for a queue that stores the file after a restart.
    FileLink link{QStringLiteral("appointments"), appointmentId, options.addressField, {}};
    if (options.marksCompleted) {
        link.fields[QStringLiteral("appointment_status")] = Value(AppointmentStatus::Completed);
    }
    files.upload(
        object, pdf, QStringLiteral("application/pdf"),
        [=](const FileMetadata *, const FileError *uploadError) {
            if (uploadError) {
                fail(uploadError->description);
                return;
            }
            if (!fileStore) {
                finished(std::nullopt);
                return;
            }
            fileStore->downloadUrl(object, [=](const QUrl *address, const FileError *error) {
                if (!address) {
                    const QString description = error && !error->description.isEmpty()
                                                    ? error->description
                                                    : QStringLiteral("Error has no description");
                    report(description);
                    finished(std::nullopt);
                    return;
                }
                if (!documentStore) {
                    finished(std::nullopt);
                    return;
                }
                const QUrl url = *address;
                // Filed means the consultation is over: the link and the completed state go
                // in one write, so no tablet ever sees one without the other.
                FieldUpdates fields{{options.addressField, url.toString(QUrl::FullyEncoded)}};
                if (options.marksCompleted) {
                    fields[QStringLiteral("appointment_status")] =
                        Value(AppointmentStatus::Completed);
                }
                documentStore->update(
                    documentStore->document(QStringLiteral("appointments"), appointmentId), fields,
                    [finished, url](const StoreError *updateError) {
                        if (updateError) {
                            report(updateError->description);
                            finished(std::nullopt);
                            return;
                        }
                        finished(url);
                    });
            });
        },
        std::move(link));
}

} // namespace vendara
