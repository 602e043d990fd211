/*
 * Registers the same three scene names. The caller's `context` is copied into the internal chat
 * factory, so later changes to the caller's object do not reach controllers built afterwards.
 */
#include "messaging/MessagingStoryboard.h"

#include "messaging/PatientChatViewController.h"
#include "messaging/ReportViewController.h"
#include "messaging/internalChatVC.h"
#include "platform/ui/Storyboard.h"

namespace vendara {

void addMessagingScenes(Storyboard &storyboard, const MessagingContext &context) {
    storyboard.registerScene(QStringLiteral("reports"), [] { return new ReportViewController; });
    storyboard.registerScene(QStringLiteral("patientChat"),
                             [] { return new PatientChatViewController; });
    storyboard.registerScene(QStringLiteral("internalChat"),
                             [context] { return new internalChatVC(context); });
}

} // namespace vendara
