#pragma once

namespace vendara {

class ViewController;

namespace Presentation {

// The screen in front of `root`: the last of the screens presented one above the other from
// it, or `root` itself when it presents none (nullptr for nullptr). Whatever is presented next
// goes from here, so that it shows above everything.
ViewController *topmost(ViewController *root);

// The same from the root screen of the key window; nullptr when there is none.
ViewController *topmostInKeyWindow();

} // namespace Presentation

} // namespace vendara
