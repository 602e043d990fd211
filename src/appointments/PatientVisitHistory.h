#pragma once

#include "model/CloudAppointmentData.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;

namespace vendara {

class DocumentStore;

// One earlier visit of a patient: when it was and what was found (the diagnosis names, or
// the complaint when there were none).
struct EarlierVisit {
    QString appointmentId;
    QDateTime date;
    QStringList findings;
    bool operator==(const EarlierVisit &) const = default;
};

// The visits of `current`'s patient (same patient identifier) among `appointments` that came
// before `current` (before now when it has no date), newest first. The appointment itself,
// appointments without a date and no-shows are no visits. Nothing without a patient identifier.
QList<EarlierVisit> earlierVisits(const std::vector<CloudAppointmentData> &appointments,
                                  const CloudAppointmentData &current,
                                  const QDateTime &now = QDateTime::currentDateTime());

// Reads the patient's appointments from the store and hands over the earlier visits, on the
// main thread, unless `owner` is gone by then. A failed read writes one console line and
// hands over nothing.
void readEarlierVisits(DocumentStore &store, const CloudAppointmentData &current, QObject *owner,
                       std::function<void(const QList<EarlierVisit> &)> done);

} // namespace vendara
