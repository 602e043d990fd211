#pragma once

#include "CalendarContext.h"

namespace vendara {

class Storyboard;

// The calendar pages' scenes: "weekView", "monthView", the week grid's "popoverOptions",
// and the week grid's "Case Sheet" segue to the patient details ("patientDetails").
void addCalendarScenes(Storyboard &storyboard, const CalendarContext &context = {});

} // namespace vendara
