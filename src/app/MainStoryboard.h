#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The scenes and segues of the layout "Main": the shell's own (login, home tab bar, page
// chooser, settings) and each screen folder's, registered by its register<Folder>Scenes. A new
// screen folder adds one call here; a new home page is its scene, registered under the
// identifier HomePages lists.
void registerMainScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
