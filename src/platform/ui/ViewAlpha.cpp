/*
 * Keeps a widget's opacity in a QGraphicsOpacityEffect that is created when first needed and
 * removed again at full opacity, so a widget without that effect reads as 1.
 */
#include "platform/ui/ViewAlpha.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace vendara {

qreal viewAlpha(const QWidget *view) {
    // Any other effect type, or no effect at all, reads as fully opaque.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect())) {
        return effect->opacity();
    }
    return 1.0;
}

void setViewAlpha(QWidget *view, qreal alpha) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (qFuzzyCompare(alpha, 1.0)) {
        // Fully opaque views need no offscreen pass.
        if (effect) {
            view->setGraphicsEffect(nullptr);
        }
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

} // namespace vendara
