/*
 * Each setter stores its value and emits changed every time, even when the value is equal, so
 * whoever shows the item can refresh.
 */
#include "platform/ui/NavigationItem.h"

namespace vendara {

void NavigationItem::setTitle(const QString &title) {
    m_title = title;
    Q_EMIT changed();
}

void NavigationItem::setTitleView(QWidget *view) {
    m_titleView = view;
    Q_EMIT changed();
}

void NavigationItem::setLeftBarButtonItem(QWidget *view) {
    m_left = view;
    Q_EMIT changed();
}

void NavigationItem::setRightBarButtonItem(QWidget *view) {
    m_right = view;
    Q_EMIT changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    m_hidesBackButton = hides;
    Q_EMIT changed();
}

} // namespace vendara
