#include "calendar/CalendarScenes.h"

#include "calendar/CalendarStoryboard.h"
#include "views/AppServices.h"

namespace vendara {

void registerCalendarScenes(Storyboard &storyboard, AppServices &services) {
    // The device's clock, time zone and locale, and the clinic's appointments.
    addCalendarScenes(storyboard, {}, services.documents);
}

} // namespace vendara
