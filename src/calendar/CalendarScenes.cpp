#include "CalendarScenes.h"

#include "calendar/CalendarStoryboard.h"

namespace vendara {

void registerCalendarScenes(Storyboard &storyboard, AppServices &) {
    // The device's clock, time zone and locale.
    addCalendarScenes(storyboard);
}

} // namespace vendara
