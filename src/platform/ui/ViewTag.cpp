/*
 * Stores a view's tag as a Qt dynamic property on the object, and finds tagged widgets by a
 * depth-first walk of the widget tree.
 */
#include "platform/ui/ViewTag.h"

#include <QVariant>

namespace vendara {

namespace {
constexpr const char *TagProperty = "vendaraTag";
}

// A null view, or one never tagged, gives 0 because an invalid QVariant converts to 0.
qint64 viewTag(const QObject *view) {
    return view ? view->property(TagProperty).toLongLong() : 0;
}

void setViewTag(QObject *view, qint64 tag) {
    view->setProperty(TagProperty, tag);
}

QWidget *viewWithTag(QWidget *parent, qint64 tag) {
    if (!parent) {
        return nullptr;
    }
    if (viewTag(parent) == tag) {
        return parent;
    }
    // Children are searched in order, each through its whole subtree, so a match deep in an
    // earlier child wins over a later sibling.
    for (QObject *child : parent->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            if (QWidget *found = viewWithTag(widget, tag)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace vendara
