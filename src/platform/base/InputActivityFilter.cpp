/*
 * Watches one object, the application by default, as an event filter and calls a callback for each
 * key, mouse, wheel, touch, tablet or input-method event.
 */
#include "platform/base/InputActivityFilter.h"

#include <QCoreApplication>
#include <QEvent>

namespace vendara {

InputActivityFilter::InputActivityFilter(std::function<void()> onInput, QObject *parent)
    : QObject(parent)
    , m_onInput(std::move(onInput)) {}

InputActivityFilter::~InputActivityFilter() {
    // Takes itself off the target so that it stays installed nowhere once destroyed.
    if (m_installedOn) {
        m_installedOn->removeEventFilter(this);
    }
}

void InputActivityFilter::install(QObject *application) {
    QObject *target = application ? application : QCoreApplication::instance();
    // Installing again on the same target does nothing, so the filter never watches it twice.
    if (!target || target == m_installedOn) {
        return;
    }
    // Only one target is watched at a time: the old one is dropped first.
    if (m_installedOn) {
        m_installedOn->removeEventFilter(this);
    }
    m_installedOn = target;
    target->installEventFilter(this);
}

bool InputActivityFilter::isInput(const QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool InputActivityFilter::eventFilter(QObject *watched, QEvent *event) {
    if (m_onInput && isInput(event)) {
        m_onInput();
    }
    // The base filter returns false, so every event still goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

} // namespace vendara
