#include "MessagingStoryboard.h"

#include "PatientChatViewController.h"
#include "ReportViewController.h"
#include "internalChatVC.h"
#include "platform/Storyboard.h"

namespace vendara {

void addMessagingScenes(Storyboard &storyboard, const MessagingContext &context) {
    storyboard.registerScene(QStringLiteral("reports"), [] { return new ReportViewController; });
    storyboard.registerScene(QStringLiteral("patientChat"),
                             [] { return new PatientChatViewController; });
    storyboard.registerScene(QStringLiteral("internalChat"),
                             [context] { return new internalChatVC(context); });
}

} // namespace vendara
