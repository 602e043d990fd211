/*
 * Keeps the day's appointments in step with query snapshots. Each document change is applied by
 * document id to the full list. The shown list is then rebuilt from the full list under the
 * current status filter. Waiting counts come from the full list, so they ignore the filter.
 */
#include "appointments/DayAppointmentList.h"

#include "model/AppointmentMapping.h"

namespace vendara {

void DayAppointmentList::apply(const QuerySnapshot &snapshot) {
    for (const DocumentChange &change : snapshot.documentChanges()) {
        applyChange(change);
    }
    rebuildDataSource();
}

void DayAppointmentList::applyChange(const DocumentChange &change) {
    const QString &id = change.document.id();
    switch (change.kind) {
    case DocumentChange::Added:
        // An added record goes at the end, so the list stays in delivery order.
        m_all.append(appointmentFromDocument(change.document));
        break;
    case DocumentChange::Modified:
        // Only the first record with this id is replaced, in its place, by a newly built record. A
        // Modified change for an id not in the list changes nothing.
        for (CloudAppointmentDataRef &record : m_all) {
            if (record->appointmentId == id) {
                record = appointmentFromDocument(change.document);
                break;
            }
        }
        break;
    case DocumentChange::Removed:
        // Removes every record with this id.
        m_all.removeIf(
            [&id](const CloudAppointmentDataRef &record) { return record->appointmentId == id; });
        break;
    }
}

void DayAppointmentList::setSelectedPage(qint64 page) {
    m_selectedPage = page;
    rebuildDataSource();
}

void DayAppointmentList::rebuildDataSource() {
    if (m_selectedPage == All) {
        // Under All, the shown list is the full list as it stands.
        m_shown = m_all;
        return;
    }
    m_shown.clear();
    for (const CloudAppointmentDataRef &record : m_all) {
        // A record with no status never equals a state code, so it appears only under All.
        if (record->appointmentStatus == m_selectedPage) {
            m_shown.append(record);
        }
    }
}

int DayAppointmentList::waitingCount() const {
    return int(std::count_if(m_all.cbegin(), m_all.cend(), [](const CloudAppointmentDataRef &r) {
        return r->appointmentStatus == AppointmentStatus::CheckedIn;
    }));
}

QList<CloudAppointmentDataRef> DayAppointmentList::waitingAppointments() const {
    QList<CloudAppointmentDataRef> waiting;
    for (const CloudAppointmentDataRef &record : m_all) {
        if (record->appointmentStatus == AppointmentStatus::CheckedIn) {
            waiting.append(record);
        }
    }
    return waiting;
}

} // namespace vendara
