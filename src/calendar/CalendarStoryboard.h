#pragma once

#include "calendar/CalendarContext.h"

namespace vendara {

class DocumentStore;
class Storyboard;

// The calendar pages' scenes: "weekView", "monthView", the week grid's "popoverOptions",
// and the week grid's "Case Sheet" segue to the patient details ("patientDetails"). With a
// store the pages show its appointments live; without one, the built-in samples alone.
void addCalendarScenes(Storyboard &storyboard, const CalendarContext &context = {},
                       DocumentStore *store = nullptr);

} // namespace vendara
