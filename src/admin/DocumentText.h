#pragma once

#include "model/CloudAppointmentData.h"
#include "model/Document.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vendara {

// How vendara-admin prints and reads documents.
namespace DocumentText {

// "<id>  field=value field=value ..." for people.
QString line(const DocumentSnapshot &document);
// {"id": ..., fields...} in plain JSON (timestamps as ISO 8601 text), one line. When a field
// is named "id" or starts with "$", the identifier is "$id" and those names get another "$".
QByteArray jsonLine(const DocumentSnapshot &document);
// {"id": ..., fields...} in exact JSON, for export and import.
QByteArray exactLine(const DocumentSnapshot &document);

// Text for a terminal: control characters (C0, DEL, C1) and bidirectional overrides become
// \uXXXX, so stored text can neither drive the terminal nor fake or hide a line.
QString terminalSafe(const QString &text);

// One appointment as the day list shows it: time, patient, state, complaint or diagnoses.
QString appointmentSummary(const CloudAppointmentData &appointment);

// Reads an export: a JSON array of objects, each with an optional string "id" (generated
// when absent) and the fields. When an object has "$id", that is the identifier instead,
// "id" is a field like any other and "$$name" is the field "$name" (how a document with such
// fields is written). All or nothing: nullopt and `error` on any fault.
struct ImportedDocument {
    std::optional<QString> id;
    Value::Map fields;
};
std::optional<std::vector<ImportedDocument>> parseExport(const QByteArray &text, QString *error);
// The same, handing the documents to `part` as they are read, `partSize` at a time (fewer in
// the last), so that they can be written while the rest is read. Returns how many there were,
// or nullopt and `error` on a fault found after some parts were handed over, or when `part`
// returns false ("stopped").
using DocumentPart = std::function<bool(std::vector<ImportedDocument> &documents)>;
std::optional<qsizetype> parseExportInParts(const QByteArray &text, QString *error,
                                            qsizetype partSize, const DocumentPart &part);

} // namespace DocumentText

} // namespace vendara
