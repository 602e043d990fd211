#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// Lab requests, the exercise plan and its chooser, props.
void registerTherapyScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
