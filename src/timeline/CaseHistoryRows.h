#pragma once

#include "model/TimelineRecords.h"
#include "timeline/PatientHistory.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace vendara {

// The case history rows of progress notes: what the timeline lists for a note written on it
// and for the notes the store keeps, and how the kept ones join the rows already shown.

// A note just written for an appointment of complaint `region` ("Leg Pain" without one),
// dated `written` in the device's time zone.
caseHistoryObjetRef writtenNoteRow(const QImage &picture, const QDateTime &written,
                                   const std::optional<QString> &region);

// A kept note: titled by its appointment's complaint ("Progress Note" without one), dated in
// the device's time zone; its picture is fetched from file storage when it is opened.
caseHistoryObjetRef keptNoteRow(const KeptProgressNote &note);

// The kept notes in order, then the notes written earlier that still wait to be kept.
std::vector<caseHistoryObjetRef> storedNoteRows(const std::vector<KeptProgressNote> &kept,
                                                const std::vector<caseHistoryObjetRef> &waiting);

// The case history once the stored notes are read: the `sampleCount` samples that lead
// `shown`, then `stored`, then what was written since the timeline opened unless it is among
// the stored ones (the same row, or a note of the same stored name).
std::vector<caseHistoryObjetRef> withStoredNotes(const std::vector<caseHistoryObjetRef> &shown,
                                                 size_t sampleCount,
                                                 const std::vector<caseHistoryObjetRef> &stored);

} // namespace vendara
