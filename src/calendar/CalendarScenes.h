#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The week and month pages of the home tab bar, and the week grid's options popover.
void registerCalendarScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
