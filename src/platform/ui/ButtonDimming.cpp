/*
 * Dims every QAbstractButton in the application through one application-level event filter, which
 * sets the button's view alpha to 1.0 or 0.5 on polish and on each enabled-state change. install()
 * creates the filter once, parented to the application.
 */
#include "platform/ui/ButtonDimming.h"

#include "platform/ui/ViewAlpha.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

namespace vendara::ButtonDimming {

namespace {
// Sees the enabled-state change of every widget before the widget does.
class Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        // Polish gives a button its alpha before it first shows, even if its enabled state never
        // changes afterwards.
        if (type == QEvent::EnabledChange || type == QEvent::Polish) {
            if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
                setViewAlpha(button, button->isEnabled() ? 1.0 : 0.5);
            }
        }
        // Returning false lets the event still reach the button and any other filter.
        return false;
    }
};

Filter *installed = nullptr;
} // namespace

void install(QApplication &application) {
    if (installed) {
        return;
    }
    installed = new Filter(&application);
    application.installEventFilter(installed);
}

bool isInstalled() {
    return installed != nullptr;
}

} // namespace vendara::ButtonDimming
