#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QParallelAnimationGroup>
#include <QPointer>

class QLabel;

namespace vendara {

class NavigationBar;

// A stack of screens under a navigation bar. Going back shows the earlier screen exactly as
// it was left; the screens popped off are destroyed.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController *root = nullptr, QWidget *parent = nullptr);

    void pushViewController(ViewController *controller, bool animated);
    // Each returns the screens taken off (destroyed once the animation is over).
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);
    QList<ViewController *> popToRootViewController(bool animated);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;

    NavigationBar *navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    bool isAnimating() const;

    // A quiet one-line notice under the bar on every screen of the stack (e.g. that the
    // program works offline); empty hides it. The screens give it its room.
    void setStatusText(const QString &text);
    QString statusText() const;
    QLabel *statusBanner() const { return m_status; }
    static constexpr int StatusHeight = 24;

protected:
    QList<ViewController *> appearanceChildren() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect contentRect() const;
    void updateBar();
    void finishRunningTransition();
    // Shows `to` in place of `from` (either may be null), sliding forward or back.
    void transition(ViewController *from, ViewController *to, bool forward, bool animated,
                    QList<ViewController *> removed);

    void layoutBars();

    NavigationBar *m_bar;
    QLabel *m_status;
    QWidget *m_content;
    QList<QPointer<ViewController>> m_stack;
    QPointer<QParallelAnimationGroup> m_running;
    bool m_barHidden = false;
};

} // namespace vendara
