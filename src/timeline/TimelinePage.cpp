/*
 * Maps each timeline page to the title shown for it in the page strip.
 */
#include "timeline/TimelinePage.h"

namespace vendara {

QString timelinePageTitle(TimelinePage page) {
    switch (page) {
    case TimelinePage::CaseHistory:
        return QStringLiteral("Case History");
    case TimelinePage::Prescriptions:
        return QStringLiteral("Prescriptions");
    case TimelinePage::LabRequests:
        return QStringLiteral("Lab Requests");
    case TimelinePage::Estimates:
        return QStringLiteral("Estimates");
    case TimelinePage::Exercises:
        return QStringLiteral("Exercises");
    case TimelinePage::BillHistory:
        return QStringLiteral("Bill History");
    case TimelinePage::Files:
        return QStringLiteral("Files");
    case TimelinePage::AppointmentHistory:
        return QStringLiteral("Appointment History");
    }
    // Reached only for a value outside the eight named pages, since the switch covers every named
    // one and returns an empty title.
    return {};
}

} // namespace vendara
