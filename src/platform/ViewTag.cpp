/*
 * Stores an integer tag on any QObject as a dynamic property and finds tagged widgets by walking a
 * widget tree depth-first. Views with no tag, and null views, read as 0.
 */
#include "ViewTag.h"

#include <QVariant>

namespace vendara {

namespace {
constexpr const char *TagProperty = "vendaraTag";
}

int viewTag(const QObject *view) {
    // An unset property gives an invalid QVariant, whose toInt() is 0.
    return view ? view->property(TagProperty).toInt() : 0;
}

void setViewTag(QObject *view, int tag) {
    view->setProperty(TagProperty, tag);
}

QWidget *viewWithTag(QWidget *parent, int tag) {
    if (!parent) {
        return nullptr;
    }
    // The parent is checked before its children, so a search for tag 0 returns an untagged parent
    // itself.
    if (viewTag(parent) == tag) {
        return parent;
    }
    for (QObject *child : parent->children()) {
        // Non-widget children are skipped along with everything below them.
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            if (QWidget *found = viewWithTag(widget, tag)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace vendara
