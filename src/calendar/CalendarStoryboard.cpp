#include "CalendarStoryboard.h"

#include "MonthViewController.h"
#include "PopOverOptionsController.h"
#include "WeekViewController.h"
#include "platform/Storyboard.h"

namespace vendara {

void addCalendarScenes(Storyboard &storyboard, const CalendarContext &context) {
    storyboard.registerScene(QStringLiteral("weekView"),
                             [context] { return new WeekViewController(context); });
    storyboard.registerScene(QStringLiteral("monthView"),
                             [context] { return new MonthViewController(context); });
    storyboard.registerScene(QStringLiteral("popoverOptions"),
                             [] { return new PopOverOptionsController; });
    storyboard.registerSegue(QStringLiteral("weekView"), WeekViewController::CaseSheetSegue,
                             QStringLiteral("patientDetails"), Storyboard::SegueKind::Show);
}

} // namespace vendara
