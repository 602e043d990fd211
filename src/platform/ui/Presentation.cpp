/*
 * Follows presentedViewController links to the last presented screen, starting from a given root
 * or from the key window's root screen.
 */
#include "platform/ui/Presentation.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace vendara::Presentation {

ViewController *topmost(ViewController *root) {
    ViewController *front = root;
    while (front && front->presentedViewController()) {
        front = front->presentedViewController();
    }
    return front;
}

ViewController *topmostInKeyWindow() {
    auto *window = qobject_cast<Window *>(Window::keyWindow());
    return topmost(window ? window->rootViewController() : nullptr);
}

} // namespace vendara::Presentation
