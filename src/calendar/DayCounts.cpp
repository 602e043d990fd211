/*
 * Counts appointments per day over a run of days in one time zone. The constructor computes each
 * day's start, plus the end of the last day, once in microseconds. countQuery sends those bounds
 * to the store and setCounts takes back its per-day totals. add places single appointments by
 * binary search over the same bounds, and on reads a count by date.
 */
#include "calendar/DayCounts.h"

#include <algorithm>

namespace vendara {

DayCounts::DayCounts(const QDate &first, int days, const QTimeZone &zone)
    : m_first(first)
    , m_zone(zone)
    , m_counts(size_t(std::max(0, days)), 0) {
    // The days' bounds once: each appointment is then placed by a search, not a time zone
    // conversion.
    for (int day = 0; day <= int(m_counts.size()); ++day) {
        // Runs days + 1 times: 3 days give 4 bounds. startOfDay in the zone keeps 23- and 25-hour
        // days.
        m_starts.push_back(Timestamp::fromDateTime(first.addDays(day).startOfDay(zone)).micros);
    }
}

DayRange DayCounts::range() const {
    return {m_first.startOfDay(m_zone), m_first.addDays(days()).startOfDay(m_zone)};
}

CountQuery DayCounts::countQuery() const {
    CountQuery query;
    query.collection = QStringLiteral("appointments");
    query.field = QStringLiteral("appointment_date");
    query.bounds.reserve(m_starts.size());
    for (const qint64 start : m_starts) {
        query.bounds.emplace_back(Timestamp{start});
    }
    return query;
}

bool DayCounts::setCounts(const std::vector<qint64> &counts) {
    if (counts.size() != m_counts.size()) {
        return false;
    }
    for (size_t day = 0; day < counts.size(); ++day) {
        // Narrowed from the store's 64-bit count to int.
        m_counts[day] = int(counts[day]);
    }
    return true;
}

void DayCounts::add(const Timestamp &start) {
    // Half-open: an instant before the first start, or at or after the end of the last day, is
    // left out.
    if (m_counts.empty() || start.micros < m_starts.front() || start.micros >= m_starts.back()) {
        return;
    }
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), start.micros);
    // With starts [0, 100, 200, 300] and a start of 100, upper_bound points at index 2, so day 1
    // is counted.
    ++m_counts[size_t(after - m_starts.begin() - 1)];
}

void DayCounts::clear() {
    // Keeps the days and bounds and zeroes only the counts.
    std::fill(m_counts.begin(), m_counts.end(), 0);
}

int DayCounts::on(const QDate &day) const {
    const qint64 index = m_first.daysTo(day);
    // Also 0 for a default-constructed run, which has no days.
    return index >= 0 && index < qint64(m_counts.size()) ? m_counts[size_t(index)] : 0;
}

} // namespace vendara
