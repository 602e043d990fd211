/*
 * Runs the filing chain of a printed appointment document: the PDF is uploaded, its download
 * address is fetched, and the address (with the completed state when asked) is written into the
 * appointment. Each step starts from the previous step's completion, so the steps run one after
 * another while fileDocument itself returns at once. Each exit of the chain calls `finished` once:
 * with the address after the last write, otherwise with nullopt. Everything the completions use is
 * copied into them, so the `filing` argument need not outlive the call.
 */
#include "model/DocumentFiling.h"

#include "model/CloudAppointmentData.h"
#include "model/DocumentStore.h"
#include "model/FileStore.h"
#include "platform/base/Console.h"

#include <QPointer>

namespace vendara {

namespace {
void report(const QString &description) {
    Console::line(QStringLiteral("Error : ") + description);
}
} // namespace

void fileDocument(FileStore &files, DocumentStore &documents, const DocumentFiling &filing,
                  const QByteArray &pdf, DocumentFiled finished) {
    if (!finished) {
        // A no-op stands in for an empty callback, so every later step may call it without a
        // check.
        finished = [](const std::optional<QUrl> &) {};
    }
    const std::function<void()> uploadFailed = filing.uploadFailed;
    // Only an upload failure comes through here, and only it calls uploadFailed before the console
    // line; later failures just report.
    const auto fail = [uploadFailed, finished](const QString &description) {
        if (uploadFailed) {
            uploadFailed();
        }
        report(description);
        finished(std::nullopt);
    };
    const FileRef object = files.child(filing.objectName);
    // The store's completions never outlive it; the document store is checked.
    const QPointer<FileStore> fileStore = &files;
    const QPointer<DocumentStore> documentStore = &documents;
    const QString appointmentId = filing.appointmentId;
    const QString urlField = filing.urlField;
    const bool marksCompleted = filing.marksCompleted;
    // The same link goes with the upload, for a queue that stores the file after a restart.
    FileLink link{QStringLiteral("appointments"), appointmentId, urlField, {}, {}, {}};
    if (marksCompleted) {
        // The link carries the same status write as the update below, so a file stored later from
        // the queue sets the appointment to the same state.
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
                    // An error without a description still produces a console line.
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
                // The address is stored as fully percent-encoded text.
                FieldUpdates fields{{urlField, url.toString(QUrl::FullyEncoded)}};
                if (marksCompleted) {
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
