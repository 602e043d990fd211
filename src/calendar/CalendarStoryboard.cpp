/*
 * Registers the calendar scenes with the storyboard by name, each as a factory that builds a new
 * controller on every request. The week and month factories copy the context and the store
 * pointer, so every page they build shares one clock, zone, locale and store. The store must
 * therefore outlive those factories.
 */
#include "calendar/CalendarStoryboard.h"

#include "calendar/MonthViewController.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekViewController.h"
#include "platform/ui/Storyboard.h"

namespace vendara {

void addCalendarScenes(Storyboard &storyboard, const CalendarContext &context,
                       DocumentStore *store) {
    storyboard.registerScene(QStringLiteral("weekView"),
                             [context, store] { return new WeekViewController(context, store); });
    storyboard.registerScene(QStringLiteral("monthView"),
                             [context, store] { return new MonthViewController(context, store); });
    storyboard.registerScene(QStringLiteral("popoverOptions"),
                             [] { return new PopOverOptionsController; });
    // Shows the patient details scene when the week page performs its Case Sheet segue.
    storyboard.registerSegue(QStringLiteral("weekView"), WeekViewController::CaseSheetSegue,
                             QStringLiteral("patientDetails"), Storyboard::SegueKind::Show);
}

} // namespace vendara
