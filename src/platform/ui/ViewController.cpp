/*
 * Base screen controller. It loads its view lazily and links to a parent controller, through which
 * navigation, tab bar and storyboard lookups walk upward. It presents and dismisses other
 * controllers through a PresentationLayer over the window and remembers the presenter on the
 * presented side. Appearance is a four-state machine: begin calls the will-hook, end calls the
 * did-hook, each is forwarded to appearanceChildren, and a second begin in the same direction is
 * ignored.
 */
#include "platform/ui/ViewController.h"

#include "platform/base/Console.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace vendara {

ViewController::ViewController(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
}

ViewController::~ViewController() = default;

void ViewController::loadViewIfNeeded() {
    if (m_loaded) {
        return;
    }
    // The flag is set before viewDidLoad, so a nested loadViewIfNeeded from inside it returns at
    // once.
    m_loaded = true;
    viewDidLoad();
}

void ViewController::addChildViewController(ViewController *child) {
    child->m_parent = this;
    // A child without its own storyboard takes the one its parent resolves at the moment it is
    // added.
    if (!child->m_storyboard) {
        child->m_storyboard = storyboard();
    }
}

void ViewController::removeChildViewController(ViewController *child) {
    // Only the current parent unlinks a child; a call from another controller leaves the link
    // alone.
    if (child->m_parent == this) {
        child->m_parent = nullptr;
    }
}

NavigationController *ViewController::navigationController() const {
    for (ViewController *up = m_parent; up; up = up->m_parent) {
        if (auto *navigation = qobject_cast<NavigationController *>(up)) {
            return navigation;
        }
    }
    return nullptr;
}

TabBarController *ViewController::tabBarController() const {
    for (ViewController *up = m_parent; up; up = up->m_parent) {
        if (auto *tabs = qobject_cast<TabBarController *>(up)) {
            return tabs;
        }
    }
    return nullptr;
}

// Lookup goes through the controller's own storyboard, then the parent chain, then the presenting
// controller, so a presented screen without one segues through its presenter's.
Storyboard *ViewController::storyboard() const {
    if (m_storyboard) {
        return m_storyboard;
    }
    if (m_parent) {
        return m_parent->storyboard();
    }
    if (m_presenting) {
        return m_presenting->storyboard();
    }
    return nullptr;
}

void ViewController::performSegue(const QString &identifier, QObject *sender) {
    Storyboard *board = storyboard();
    if (!board) {
        Console::line(QStringLiteral("%1 has no storyboard for the segue \"%2\"")
                          .arg(QLatin1String(metaObject()->className()), identifier));
        return;
    }
    board->performSegue(this, identifier, sender);
}

void ViewController::prepare(const StoryboardSegue &, QObject *) {}

void ViewController::setModalPresentationStyle(ModalPresentationStyle style) {
    m_presentationStyle = style;
    // The popover controller is created on the first switch to Popover and then kept;
    // popoverPresentationController hides it while another style is set.
    if (style == ModalPresentationStyle::Popover && !m_popover) {
        m_popover = std::make_unique<PopoverPresentationController>(this);
    }
}

PopoverPresentationController *ViewController::popoverPresentationController() const {
    return m_presentationStyle == ModalPresentationStyle::Popover ? m_popover.get() : nullptr;
}

void ViewController::present(ViewController *controller, bool animated,
                             std::function<void()> completion) {
    if (!controller) {
        return;
    }
    // A controller presents one thing at a time. A second present logs a line and deletes the
    // controller passed in, and presenting from a controller outside any window deletes it too.
    if (m_presented) {
        Console::line(QStringLiteral("%1 is already presenting %2")
                          .arg(QLatin1String(metaObject()->className()),
                               QLatin1String(m_presented->metaObject()->className())));
        controller->deleteLater();
        return;
    }
    QWidget *window = Window::windowOf(this);
    if (!window) {
        controller->deleteLater();
        return;
    }
    m_presented = controller;
    controller->m_presenting = this;
    if (!controller->m_storyboard) {
        controller->m_storyboard = storyboard();
    }
    auto *layer = new PresentationLayer(window, controller);
    layer->present(animated, std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // Called on a presenter, this closes what it presented. Called on a presented controller that
    // presents nothing itself, it closes itself.
    ViewController *target = m_presented ? m_presented.data() : nullptr;
    if (!target && m_presenting) {
        target = this;
    }
    if (!target) {
        return;
    }
    // Anything the target presented goes first, at once.
    if (target->m_presented) {
        target->m_presented->dismiss(false);
    }
    // Only a target that has a PresentationLayer is dismissed; otherwise the call stops here.
    if (auto *layer = PresentationLayer::of(target)) {
        layer->dismiss(animated, std::move(completion));
    }
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Loading first makes viewDidLoad run before any will-appear or will-disappear hook.
    loadViewIfNeeded();
    if (appearing) {
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared) {
            return;
        }
        m_appearance = Appearance::Appearing;
        m_transitionAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared) {
            return;
        }
        m_appearance = Appearance::Disappearing;
        m_transitionAnimated = animated;
        viewWillDisappear(animated);
    }
    for (ViewController *child : appearanceChildren()) {
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        // An end without a pending begin does nothing and does not reach the children.
        return;
    }
    for (ViewController *child : appearanceChildren()) {
        child->endAppearanceTransition();
    }
}

} // namespace vendara
