#pragma once

#include "model/CloudAppointmentData.h"
#include "model/Document.h"

#include <QList>

namespace vendara {

// The day's appointments as the listener delivers them, and the filtered list a table shows.
// Order is delivery order: additions are appended, modifications keep their place, nothing is
// ever sorted.
class DayAppointmentList {
public:
    // Filter codes: 0 all, else the appointment state shown.
    static constexpr qint64 All = 0;

    const QList<CloudAppointmentDataRef> &allAppointmentsArray() const { return m_all; }
    const QList<CloudAppointmentDataRef> &dataSourceArray() const { return m_shown; }
    qint64 selectedPage() const { return m_selectedPage; }

    // Applies every change of the snapshot in order, then refilters.
    void apply(const QuerySnapshot &snapshot);
    void applyChange(const DocumentChange &change);
    // Sets the filter and refilters.
    void setSelectedPage(qint64 page);
    // Rebuilds the filtered list from all appointments with the current filter.
    void rebuildDataSource();

    // Appointments checked in and waiting (state 2).
    int waitingCount() const;
    QList<CloudAppointmentDataRef> waitingAppointments() const;

private:
    QList<CloudAppointmentDataRef> m_all;
    QList<CloudAppointmentDataRef> m_shown;
    qint64 m_selectedPage = All;
};

} // namespace vendara
