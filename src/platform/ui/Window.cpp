/*
 * Hosts one root screen that fills the window, and drives its appearance callbacks from the
 * window's own show and hide and from root swaps. A file-wide pointer remembers the window last
 * shown or activated; keyWindow falls back to it when Qt reports no active window. On resize, the
 * root and every child marked with the coversWindow property are set to the window's full
 * rectangle.
 */
#include "platform/ui/Window.h"

#include "platform/base/MainQueue.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QResizeEvent>

namespace vendara {

namespace {
// A guarded pointer: it turns null when the window it names is destroyed, so keyWindow cannot hand
// back a deleted widget.
QPointer<QWidget> lastShownWindow;
}

Window::Window(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
}

ViewController *Window::rootViewController() const {
    return m_root;
}

void Window::setRootViewController(ViewController *controller) {
    if (m_root == controller) {
        return;
    }
    // The old root runs a full disappear only while the window is visible, because a hidden
    // window's root is not in appearance; deleteLater defers its deletion to the event loop.
    if (m_root) {
        if (isVisible()) {
            m_root->beginAppearanceTransition(false, false);
            m_root->endAppearanceTransition();
        }
        m_root->deleteLater();
    }
    m_root = controller;
    if (!controller) {
        return;
    }
    controller->setParent(this);
    controller->setGeometry(rect());
    controller->loadViewIfNeeded();
    // Lowered beneath its siblings so that presentations and overlays already in the window stay
    // above the new root.
    controller->lower();
    // In a hidden window the root is only shown as a widget; showEvent gives it the appear
    // transition when the window itself shows.
    if (isVisible()) {
        controller->beginAppearanceTransition(true, false);
        controller->show();
        controller->endAppearanceTransition();
    } else {
        controller->show();
    }
}

QWidget *Window::keyWindow() {
    if (QWidget *active = QApplication::activeWindow()) {
        return active;
    }
    if (lastShownWindow && lastShownWindow->isVisible()) {
        return lastShownWindow;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !(widget->windowFlags() & Qt::Popup)) {
            return widget;
        }
    }
    return nullptr;
}

QWidget *Window::windowOf(const QWidget *widget) {
    return widget ? widget->window() : nullptr;
}

void Window::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_root) {
        m_root->setGeometry(rect());
    }
    // Overlays (presentations, loading) cover the whole window.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != m_root && widget->property("coversWindow").toBool()) {
            widget->setGeometry(rect());
        }
    }
}

void Window::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    lastShownWindow = this;
    // Spontaneous show and hide events come from the window system and start no transition. The
    // root is copied into a guarded pointer so the posted call skips a root that was replaced and
    // deleted in the meantime.
    if (m_root && !event->spontaneous()) {
        m_root->beginAppearanceTransition(true, false);
        QPointer<ViewController> root = m_root;
        // Did-appear once the window is on screen.
        MainQueue::post(this, [root] {
            if (root) {
                root->endAppearanceTransition();
            }
        });
    }
}

void Window::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (m_root && !event->spontaneous()) {
        m_root->beginAppearanceTransition(false, false);
        m_root->endAppearanceTransition();
    }
}

bool Window::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate) {
        lastShownWindow = this;
    }
    return QWidget::event(event);
}

} // namespace vendara
