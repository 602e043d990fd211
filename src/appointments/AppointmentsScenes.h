#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The day view and the screens and popovers opened from its rows.
void registerAppointmentsScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
