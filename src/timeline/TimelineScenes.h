#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The patient timeline and its progress notes.
void registerTimelineScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
