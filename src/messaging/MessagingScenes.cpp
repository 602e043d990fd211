/*
 * Registers three scenes by name, each with a factory that builds a new controller on every call.
 * The internal chat factory captures a copy of a default `MessagingContext`, so it dates messages
 * with the device's clock, time zone and locale.
 */
#include "messaging/MessagingScenes.h"

#include "messaging/MessagingContext.h"
#include "messaging/PatientChatViewController.h"
#include "messaging/ReportViewController.h"
#include "messaging/internalChatVC.h"
#include "platform/ui/Storyboard.h"

namespace vendara {

void registerMessagingScenes(Storyboard &storyboard, AppServices &) {
    // The device's clock, time zone and locale.
    const MessagingContext context;
    storyboard.registerScene(QStringLiteral("reports"), [] { return new ReportViewController; });
    storyboard.registerScene(QStringLiteral("patientChat"),
                             [] { return new PatientChatViewController; });
    storyboard.registerScene(QStringLiteral("internalChat"),
                             [context] { return new internalChatVC(context); });
}

} // namespace vendara
