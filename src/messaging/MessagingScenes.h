#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The reports, patient chat and internal chat pages of the home tab bar.
void registerMessagingScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
