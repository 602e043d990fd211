/*
 * Keeps a stack of screens in a content widget under a navigation bar and an optional one-line
 * status label. Push and each pop first force any running slide to its end, then change m_stack,
 * refresh the bar and call transition. transition raises the right screen, sends appearance begin
 * and end calls when in a window, and finishes at once or after a parallel slide. Popped screens
 * live until that finish step removes and deletes them.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Style.h"

#include <QLabel>
#include <QPropertyAnimation>

namespace vendara {

namespace {
// Length of each push or pop slide, in milliseconds.
constexpr int PushMs = 300;
}

NavigationController::NavigationController(ViewController *root, QWidget *parent)
    : ViewController(parent)
    , m_bar(new NavigationBar(this))
    , m_status(new QLabel(this))
    , m_content(new QWidget(this)) {
    m_content->setObjectName(QStringLiteral("navigationContent"));
    m_status->setObjectName(QStringLiteral("navigationStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    Style::setLook(m_status, "navigationStatus");
    m_status->hide();
    // Back always pops one screen with animation; with fewer than two screens the pop does
    // nothing.
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    if (root) {
        // With nothing below the root, transition finishes at once and no slide runs.
        pushViewController(root, false);
    }
}

QList<ViewController *> NavigationController::viewControllers() const {
    QList<ViewController *> list;
    // m_stack holds QPointers, so a screen destroyed elsewhere leaves a null entry; it is skipped
    // here but still counts in m_stack.size().
    for (const auto &controller : m_stack) {
        if (controller) {
            list.append(controller);
        }
    }
    return list;
}

ViewController *NavigationController::topViewController() const {
    return m_stack.isEmpty() ? nullptr : m_stack.last().data();
}

QList<ViewController *> NavigationController::appearanceChildren() const {
    if (ViewController *top = topViewController()) {
        return {top};
    }
    return {};
}

bool NavigationController::isAnimating() const {
    // The group deletes itself when stopped, which nulls m_running, so a finished transition reads
    // as not animating.
    return m_running && m_running->state() == QAbstractAnimation::Running;
}

QRect NavigationController::contentRect() const {
    // Example: with the bar and status shown, the content starts at NavigationBar::Height + 24.
    const int status = m_status->isHidden() ? 0 : StatusHeight;
    if (m_barHidden) {
        return rect().adjusted(0, status, 0, 0);
    }
    return rect().adjusted(0, NavigationBar::Height + status, 0, 0);
}

void NavigationController::layoutBars() {
    m_bar->setGeometry(0, 0, width(), NavigationBar::Height);
    m_status->setGeometry(0, m_barHidden ? 0 : NavigationBar::Height, width(), StatusHeight);
    m_content->setGeometry(contentRect());
    for (const auto &controller : m_stack) {
        if (controller) {
            // Every stacked screen, not only the top, is sized to the content, so a screen
            // revealed by a pop already fits.
            controller->setGeometry(m_content->rect());
        }
    }
}

void NavigationController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    layoutBars();
}

// The animated flag is ignored; the change is immediate.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
    layoutBars();
}

void NavigationController::setStatusText(const QString &text) {
    // Nothing is done when neither the text nor the label's visibility would change.
    if (text == m_status->text() && text.isEmpty() == m_status->isHidden()) {
        return;
    }
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    m_status->raise();
    layoutBars();
}

QString NavigationController::statusText() const {
    return m_status->isHidden() ? QString() : m_status->text();
}

void NavigationController::updateBar() {
    ViewController *top = topViewController();
    QString backTitle;
    // The back title is the title of the screen just below the top; it is empty when that screen
    // is missing.
    if (m_stack.size() > 1 && m_stack[m_stack.size() - 2]) {
        backTitle = m_stack[m_stack.size() - 2]->title();
    }
    m_bar->setItem(top ? &top->navigationItem() : nullptr, m_stack.size() > 1, backTitle);
}

void NavigationController::finishRunningTransition() {
    if (isAnimating()) {
        // Jumping to the end stops the group, which runs the previous finish step (hiding and
        // deleting screens) before the stack changes again.
        m_running->setCurrentTime(m_running->totalDuration());
    }
}

void NavigationController::pushViewController(ViewController *controller, bool animated) {
    // Null screens and screens already stacked are ignored, so no screen appears twice.
    if (!controller || m_stack.contains(controller)) {
        return;
    }
    finishRunningTransition();
    ViewController *from = topViewController();
    m_stack.append(controller);
    addChildViewController(controller);
    controller->setParent(m_content);
    controller->setGeometry(m_content->rect());
    controller->loadViewIfNeeded();
    // The bar shows the new screen's item for the whole slide.
    updateBar();
    transition(from, controller, true, animated, {});
}

ViewController *NavigationController::popViewController(bool animated) {
    if (m_stack.size() < 2) {
        return nullptr;
    }
    const QList<ViewController *> removed =
        popToViewController(m_stack[m_stack.size() - 2], animated);
    // With one screen popped, removed holds just that screen; it is empty when that entry was
    // already destroyed.
    return removed.isEmpty() ? nullptr : removed.last();
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller,
                                                                  bool animated) {
    const int index = m_stack.indexOf(controller);
    // An unknown target, or one already on top, changes nothing.
    if (index < 0 || index == m_stack.size() - 1) {
        return {};
    }
    finishRunningTransition();
    ViewController *from = topViewController();
    QList<ViewController *> removed;
    // Example: from A,B,C,D, popping to B gives removed C,D and a stack of A,B.
    for (int i = index + 1; i < m_stack.size(); ++i) {
        if (m_stack[i]) {
            removed.append(m_stack[i]);
        }
    }
    m_stack.resize(index + 1);
    updateBar();
    // The slide goes straight from the old top to the target; screens between them never show.
    transition(from, controller, false, animated, removed);
    return removed;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.isEmpty()) {
        return {};
    }
    return popToViewController(m_stack.first(), animated);
}

void NavigationController::transition(ViewController *from, ViewController *to, bool forward,
                                      bool animated, QList<ViewController *> removed) {
    const bool inWindow = isInWindow();
    if (inWindow) {
        if (from) {
            from->beginAppearanceTransition(false, animated);
        }
        to->beginAppearanceTransition(true, animated);
    }
    to->move(0, 0);
    to->show();
    // Forward, the new screen covers the old; back, the old one stays on top and slides off to
    // reveal the target.
    if (forward || !from) {
        to->raise();
    } else {
        from->raise();
    }
    // The guards let finish run even if a screen is destroyed during the slide.
    QPointer<ViewController> fromGuard = from;
    QPointer<ViewController> toGuard = to;
    auto finish = [this, fromGuard, toGuard, inWindow, removed] {
        if (fromGuard) {
            fromGuard->hide();
            fromGuard->move(0, 0);
        }
        if (toGuard) {
            toGuard->move(0, 0);
        }
        if (inWindow) {
            if (fromGuard) {
                fromGuard->endAppearanceTransition();
            }
            if (toGuard) {
                toGuard->endAppearanceTransition();
            }
        }
        for (ViewController *gone : removed) {
            removeChildViewController(gone);
            gone->hide();
            gone->deleteLater();
        }
    };
    // Without animation, without a previous screen or outside a window, the swap completes
    // synchronously.
    if (!animated || !from || !inWindow) {
        finish();
        return;
    }
    // Example: with content 900 wide, a push slides the new screen from x 900 to 0 and the old
    // from 0 to -300; a pop slides the target from -300 to 0 and the old top to 900.
    const int w = m_content->width();
    auto *group = new QParallelAnimationGroup(this);
    auto slide = [group](QWidget *widget, int startX, int endX) {
        auto *animation = new QPropertyAnimation(widget, "pos", group);
        animation->setDuration(PushMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(QPoint(startX, 0));
        animation->setEndValue(QPoint(endX, 0));
        group->addAnimation(animation);
    };
    if (forward) {
        slide(to, w, 0);
        slide(from, 0, -w / 3);
    } else {
        slide(to, -w / 3, 0);
        slide(from, 0, w);
    }
    connect(group, &QAbstractAnimation::finished, this, finish);
    m_running = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vendara
