#pragma once

#include "model/SampleRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace vendara {

// The JSON sample files the week grid, the lab requests, the exercise plan and the reports
// list read: "<name>.json" in a folder, by default the app's resources (":/samples").
//
// Each file is one JSON array of objects with the records' keys. Loading is all or nothing:
// a value of the wrong JSON type anywhere fails the whole file. A missing key and null both
// leave the field absent; unknown keys are ignored; `writtenImage` is Base64 text.
//
// Every load answers nullopt when the caller must keep its initial list: the file does not
// exist (nothing is printed), or it cannot be read or decoded (one console line: "error:"
// followed by what went wrong and where).
namespace SampleFile {

inline constexpr char appointmentData[] = "appointmentData";
inline constexpr char exercise[] = "exercise";
inline constexpr char labRequest[] = "labRequest";
inline constexpr char reportData[] = "reportData";

QString resourceFolder(); // ":/samples"

std::optional<std::vector<appointmentObjectRef>>
loadAppointments(const QString &folder = resourceFolder());
std::optional<std::vector<exerciseObjectRef>>
loadExercises(const QString &folder = resourceFolder());
std::optional<std::vector<labRequestObject>>
loadLabRequests(const QString &folder = resourceFolder());
std::optional<std::vector<reportObjectRef>> loadReports(const QString &folder = resourceFolder());

// The same decoding from a file's bytes, without the console: nullopt with `error` saying
// what went wrong and where.
std::optional<std::vector<appointmentObjectRef>> decodeAppointments(const QByteArray &json,
                                                                    QString *error);
std::optional<std::vector<exerciseObjectRef>> decodeExercises(const QByteArray &json,
                                                              QString *error);
std::optional<std::vector<labRequestObject>> decodeLabRequests(const QByteArray &json,
                                                               QString *error);
std::optional<std::vector<reportObjectRef>> decodeReports(const QByteArray &json, QString *error);

} // namespace SampleFile

} // namespace vendara
