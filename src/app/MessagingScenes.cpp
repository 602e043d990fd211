#include "app/MessagingScenes.h"

#include "messaging/MessagingStoryboard.h"

namespace vendara {

void registerMessagingScenes(Storyboard &storyboard, AppServices &) {
    // The device's clock, time zone and locale.
    addMessagingScenes(storyboard);
}

} // namespace vendara
