/*
 * Builds the shared caseHistoryObjet rows the timeline lists for progress notes, and merges them.
 * A row for a note just written carries its picture. A kept note's row carries only its storage
 * address and name. storedNoteRows puts kept rows ahead of waiting ones, and withStoredNotes
 * places that list behind the leading samples of the shown rows, dropping written rows already
 * present.
 */
#include "timeline/CaseHistoryRows.h"

#include "timeline/TimelineRules.h"

#include <algorithm>

namespace vendara {

caseHistoryObjetRef writtenNoteRow(const QImage &picture, const QDateTime &written,
                                   const std::optional<QString> &region) {
    auto entry = std::make_shared<caseHistoryObjet>();
    entry->complaint = QStringLiteral("Leg Pain");
    // An empty region counts as none, so the row keeps the default complaint.
    if (region && !region->isEmpty()) {
        entry->complaint = *region;
    }
    entry->date = caseHistoryDate(written);
    entry->isProgressNoteAvailable = true;
    entry->progressNote = picture;
    // A null picture has no ratio to give, so the scale falls back to one pixel per point.
    entry->progressNoteScale = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    return entry;
}

caseHistoryObjetRef keptNoteRow(const KeptProgressNote &note) {
    auto entry = std::make_shared<caseHistoryObjet>();
    entry->complaint = note.complaint.isEmpty() ? QStringLiteral("Progress Note") : note.complaint;
    entry->date = caseHistoryDate(note.time.toLocalTime());
    entry->isProgressNoteAvailable = true;
    entry->progressNoteAddress = note.address;
    entry->progressNoteName = note.objectName;
    entry->progressNoteScale = note.scale;
    return entry;
}

std::vector<caseHistoryObjetRef> storedNoteRows(const std::vector<KeptProgressNote> &kept,
                                                const std::vector<caseHistoryObjetRef> &waiting) {
    std::vector<caseHistoryObjetRef> rows;
    for (const KeptProgressNote &note : kept) {
        rows.push_back(keptNoteRow(note));
    }
    rows.insert(rows.end(), waiting.begin(), waiting.end());
    return rows;
}

std::vector<caseHistoryObjetRef> withStoredNotes(const std::vector<caseHistoryObjetRef> &shown,
                                                 size_t sampleCount,
                                                 const std::vector<caseHistoryObjetRef> &stored) {
    // The count is clamped, so a count of 5 with 3 shown rows makes every row a sample and none a
    // written row.
    const auto samplesEnd = shown.begin() + long(std::min(sampleCount, shown.size()));
    std::vector<caseHistoryObjetRef> rows(shown.begin(), samplesEnd);
    rows.insert(rows.end(), stored.begin(), stored.end());
    for (auto written = samplesEnd; written != shown.end(); ++written) {
        const caseHistoryObjetRef &entry = *written;
        // The search covers rows as they grow, so a written row that repeats an earlier appended
        // one is dropped too. Rows without a name match only by identity.
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto &row) {
            return row == entry || (row->progressNoteName && entry->progressNoteName &&
                                    *row->progressNoteName == *entry->progressNoteName);
        });
        if (!listed) {
            rows.push_back(entry);
        }
    }
    return rows;
}

} // namespace vendara
