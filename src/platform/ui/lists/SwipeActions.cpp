/*
 * Picks a swipe button's colour: the action's own when valid, otherwise one fixed by its style.
 */
#include "platform/ui/lists/SwipeActions.h"

namespace vendara {

QColor ContextualAction::effectiveBackgroundColor() const {
    if (backgroundColor.isValid()) {
        return backgroundColor;
    }
    return style == Style::Destructive ? QColor(0xe5, 0x39, 0x35) : QColor(0x8e, 0x8e, 0x93);
}

} // namespace vendara
