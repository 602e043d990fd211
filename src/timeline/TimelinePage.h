#pragma once

#include <QString>

namespace vendara {

// The pages of the timeline, in the order of their titles in the strip: a page's number is
// its title's place there.
enum class TimelinePage {
    CaseHistory,
    Prescriptions,
    LabRequests,
    Estimates,
    Exercises,
    BillHistory,
    Files,
    AppointmentHistory,
};

inline constexpr int TimelinePageCount = int(TimelinePage::AppointmentHistory) + 1;

// The page's title in the strip.
QString timelinePageTitle(TimelinePage page);

} // namespace vendara
