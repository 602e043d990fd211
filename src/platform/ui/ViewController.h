#pragma once

#include "platform/ui/NavigationItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vendara {

class NavigationController;
class PopoverPresentationController;
class Storyboard;
class StoryboardSegue;
class TabBarController;

enum class ModalPresentationStyle {
    FullScreen, // covers the window
    FormSheet,  // a centred card of the preferred size over a dimmed window
    Popover,    // beside a source rectangle; see popoverPresentationController()
    Alert,      // a small centred card; used by AlertController
};

// One screen. The widget is the screen's view. Containers (navigation, tab bar, presentation)
// call the appearance hooks; viewDidLoad runs once, before the screen is first shown, so
// that the input records handed over in prepare() are there when it runs.
class ViewController : public QWidget {
    Q_OBJECT
public:
    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    QWidget *view() { return this; }
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_loaded; }

    QString title() const { return m_navigationItem.title(); }
    void setTitle(const QString &title) { m_navigationItem.setTitle(title); }
    NavigationItem &navigationItem() { return m_navigationItem; }

    // The container this screen is a child of, and the nearest navigation / tab bar above.
    ViewController *parentViewController() const { return m_parent; }
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;

    // Storyboard that made this screen (or the one of a screen above it).
    Storyboard *storyboard() const;
    QString storyboardIdentifier() const { return m_storyboardIdentifier; }

    // Segues: create the destination, call prepare(segue, sender), then show or present it.
    void performSegue(const QString &identifier, QObject *sender);
    virtual void prepare(const StoryboardSegue &segue, QObject *sender);

    // Modal presentation of another screen above this one.
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style);
    // Exists while the style is Popover.
    PopoverPresentationController *popoverPresentationController() const;
    QSize preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(const QSize &size) { m_preferredContentSize = size; }

    void present(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presented, or else this screen when it was presented.
    // `completion` runs when the animation has finished.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const { return m_presenting; }

    // Whether the screen is between viewDidAppear and viewWillDisappear.
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }
    // Appeared, or on its way there.
    bool isInWindow() const {
        return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
    }

    // Containers: appearance transitions of this screen and of the children it shows.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // The children whose appearance follows this screen's (the shown page, the top screen).
    virtual QList<ViewController *> appearanceChildren() const { return {}; }

    // Containers adopt and release children.
    void addChildViewController(ViewController *child);
    void removeChildViewController(ViewController *child);

private:
    friend class Storyboard;
    friend class PresentationLayer;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    NavigationItem m_navigationItem;
    QPointer<ViewController> m_parent;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    Storyboard *m_storyboard = nullptr;
    QString m_storyboardIdentifier;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    std::unique_ptr<PopoverPresentationController> m_popover;
    QSize m_preferredContentSize;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_transitionAnimated = false;
    bool m_loaded = false;
};

} // namespace vendara
