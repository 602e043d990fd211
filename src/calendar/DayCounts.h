#pragma once

#include "model/AppointmentMapping.h"

#include <QDate>
#include <QTimeZone>

#include <vector>

namespace vendara {

// Appointments per day over a run of whole days, days as the clock of one time zone has them
// (a day with a clock change is 23 or 25 hours long).
class DayCounts {
public:
    DayCounts() = default;
    DayCounts(const QDate &first, int days, const QTimeZone &zone);

    QDate first() const { return m_first; }
    int days() const { return int(m_counts.size()); }
    // The first day's start to the start of the day after the last.
    DayRange range() const;

    // The store's count of "appointments" by "appointment_date" per day of the run: the
    // days' bounds as the clock of the zone has them, one count query for all the days.
    CountQuery countQuery() const;
    // The counts that query gave, one per day; false (and nothing changed) for any other size.
    bool setCounts(const std::vector<qint64> &counts);

    // Counts one appointment on the day that holds `start`; outside the days it is left out.
    void add(const Timestamp &start);
    void clear();
    // 0 for a day outside the run.
    int on(const QDate &day) const;

private:
    QDate m_first;
    QTimeZone m_zone;
    std::vector<qint64> m_starts; // each day's start and the end of the last, in microseconds
    std::vector<int> m_counts;
};

} // namespace vendara
