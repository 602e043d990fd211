#pragma once

#include "messaging/MessagingContext.h"

namespace vendara {

class Storyboard;

// The reports and chat pages' scenes: "reports", "patientChat" and "internalChat".
void addMessagingScenes(Storyboard &storyboard, const MessagingContext &context = {});

} // namespace vendara
