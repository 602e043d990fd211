#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vendara {

class DocumentStore;
class FileStore;

// Files a printed document of an appointment: the PDF goes to the root of the clinic's file
// storage as `objectName` (content type "application/pdf", replacing an earlier one), then
// its download address goes into `urlField` of the appointment's document, in the same write
// as the completed state when `marksCompleted`. Failures are
// written to the console as "Error : " and the description; the appointment is then left as
// it was.
struct DocumentFiling {
    QString appointmentId;
    QString objectName;
    QString urlField;
    // Filing ends the consultation: the link and "appointment_status" 4 go in one write, so no
    // tablet ever sees one without the other.
    bool marksCompleted = false;
    // Called first when the upload fails (before the console line).
    std::function<void()> uploadFailed;
};

// The end of the chain, on the main thread: the address written into the appointment, or
// nullopt when the chain stopped.
using DocumentFiled = std::function<void(const std::optional<QUrl> &address)>;

// Starts the chain and returns at once. It runs to its end whatever happens to the caller;
// the stores must outlive it (they are the application's).
void fileDocument(FileStore &files, DocumentStore &documents, const DocumentFiling &filing,
                  const QByteArray &pdf, DocumentFiled finished = {});

} // namespace vendara
