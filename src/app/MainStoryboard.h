#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The scenes and segues of the layout "Main". A new screen is one registerScene line here;
// a new home page is its scene, registered under the identifier HomePages lists.
void registerMainScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
