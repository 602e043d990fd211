/*
 * Covers the window with a layer that holds one presented screen on a card. The card paints a
 * plain fill for full screen, and a rounded background with a drawn shadow for every other style.
 * One animation drives m_progress from 0 to 1 on present and back to 0 on dismiss; this fades the
 * card through a temporary opacity effect and scales the dim. Both directions bracket the change
 * with appearance calls, sent to the presenter only for full screen. finishDismissal hides the
 * layer, restores focus, clears the presenter's link and deletes the layer.
 */
#include "platform/ui/PresentationLayer.h"

#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ViewController.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vendara {

namespace {
// Room kept around the content on the card for the shadow, in pixels.
constexpr int ShadowMargin = 14;
constexpr int CornerRadius = 13;
constexpr int AnimationMs = 200;

// The card a presented screen sits on: a rounded background with a soft shadow.
class Card : public QWidget {
public:
    Card(QWidget *parent, QColor background, bool rounded)
        : QWidget(parent)
        , m_background(background)
        , m_rounded(rounded) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_rounded) {
            painter.fillRect(rect(), m_background);
            return;
        }
        const QRectF inner =
            QRectF(rect()).adjusted(ShadowMargin, ShadowMargin, -ShadowMargin, -ShadowMargin);
        painter.setPen(Qt::NoPen);
        // The shadow is 14 nested rounded rectangles, each shifted 3 pixels down. Alpha runs from
        // 1 on the outermost (i = 14) to int(1 + 13 * 0.35) = 5 on the innermost, so overlaps
        // darken toward the card.
        for (int i = ShadowMargin; i > 0; --i) {
            const qreal spread = i;
            painter.setBrush(QColor(0, 0, 0, int(1 + (ShadowMargin - i) * 0.35)));
            painter.drawRoundedRect(inner.adjusted(-spread, -spread + 3, spread, spread + 3),
                                    CornerRadius + spread, CornerRadius + spread);
        }
        painter.setBrush(m_background);
        painter.drawRoundedRect(inner, CornerRadius, CornerRadius);
    }

private:
    QColor m_background;
    bool m_rounded;
};
} // namespace

PresentationLayer::PresentationLayer(QWidget *window, ViewController *presented)
    : QWidget(window)
    , m_presented(presented) {
    setProperty("coversWindow", true);
    setGeometry(window->rect());
    const ModalPresentationStyle style = presented->modalPresentationStyle();
    QColor background = Qt::white;
    if (auto *popover = presented->popoverPresentationController()) {
        background = popover->backgroundColor();
    }
    m_card = new Card(this, background, style != ModalPresentationStyle::FullScreen);
    // The screen becomes a child of the card, and so is deleted with this layer.
    presented->setParent(m_card);
    presented->loadViewIfNeeded();
    layoutCard();
    m_animation.setDuration(AnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
    // A screen destroyed outside a dismissal takes its layer with it; during a dismissal,
    // finishDismissal already schedules the deletion.
    connect(presented, &QObject::destroyed, this, [this] {
        if (!m_dismissing) {
            deleteLater();
        }
    });
}

PresentationLayer *PresentationLayer::of(const ViewController *presented) {
    // The screen sits on the card inside the layer, so its ancestors are searched. The result is
    // null for null or for a screen without a layer.
    for (QObject *up = presented ? presented->parent() : nullptr; up; up = up->parent()) {
        if (auto *layer = qobject_cast<PresentationLayer *>(up)) {
            return layer;
        }
    }
    return nullptr;
}

QRect PresentationLayer::cardGeometry() const {
    if (!m_presented) {
        return {};
    }
    // The screen's rectangle in window coordinates, without the shadow margin.
    return QRect(m_presented->mapTo(parentWidget(), QPoint(0, 0)), m_presented->size());
}

qreal PresentationLayer::dimAlpha() const {
    if (!m_presented) {
        return 0.0;
    }
    switch (m_presented->modalPresentationStyle()) {
    case ModalPresentationStyle::FormSheet:
    case ModalPresentationStyle::Alert:
        // Only sheets and alerts dim what lies below, at 40% black once fully shown.
        return 0.4;
    default:
        return 0.0;
    }
}

void PresentationLayer::layoutCard() {
    if (!m_presented) {
        return;
    }
    const QRect bounds = rect();
    QSize size = m_presented->preferredContentSize();
    QRect content;
    switch (m_presented->modalPresentationStyle()) {
    case ModalPresentationStyle::FullScreen:
        m_card->setGeometry(bounds);
        m_presented->setGeometry(m_card->rect());
        return;
    case ModalPresentationStyle::FormSheet:
        // An empty preferred size becomes 540 by 620, and the size is then shrunk to leave 20
        // pixels each side. In an 800 by 600 window this gives 540 by 560, centred.
        if (size.isEmpty()) {
            size = QSize(540, 620);
        }
        size = size.boundedTo(bounds.size() - QSize(40, 40));
        content = QRect(QPoint(0, 0), size);
        content.moveCenter(bounds.center());
        break;
    case ModalPresentationStyle::Alert:
        if (size.isEmpty()) {
            size = m_presented->sizeHint();
        }
        content = QRect(QPoint(0, 0), size);
        content.moveCenter(bounds.center());
        break;
    case ModalPresentationStyle::Popover:
        if (size.isEmpty()) {
            size = m_presented->sizeHint();
        }
        // The layer fills the window from its origin, so window coordinates are also the layer's
        // coordinates.
        content = m_presented->popoverPresentationController()->frameInWindow(parentWidget(), size);
        break;
    }
    // The card grows by the shadow margin on each side and the screen is inset by the same margin,
    // so the screen lands exactly on content.
    m_card->setGeometry(content.adjusted(-ShadowMargin, -ShadowMargin, ShadowMargin, ShadowMargin));
    m_presented->setGeometry(ShadowMargin, ShadowMargin, content.width(), content.height());
}

void PresentationLayer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutCard();
}

void PresentationLayer::setProgress(qreal progress) {
    m_progress = progress;
    // The effect exists only during a fade; at other times only the dim is repainted.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect())) {
        effect->setOpacity(progress);
    }
    update();
}

void PresentationLayer::present(bool animated, std::function<void()> completion) {
    // Kept so that finishDismissal can give the focus back.
    m_focusBefore = parentWidget()->focusWidget();
    raise();
    show();
    m_presented->show();
    const bool coversPresenter =
        m_presented->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    ViewController *presenting = m_presented->presentingViewController();
    // Only full screen hides the presenter, so only then does the presenter get appearance calls.
    if (coversPresenter && presenting) {
        presenting->beginAppearanceTransition(false, animated);
    }
    m_presented->beginAppearanceTransition(true, animated);
    auto finish = [this, coversPresenter, completion = std::move(completion)] {
        m_card->setGraphicsEffect(nullptr);
        m_progress = 1.0;
        update();
        if (coversPresenter && m_presented && m_presented->presentingViewController()) {
            m_presented->presentingViewController()->endAppearanceTransition();
        }
        if (m_presented) {
            m_presented->endAppearanceTransition();
        }
        if (completion) {
            completion();
        }
    };
    if (!animated) {
        finish();
        return;
    }
    m_card->setGraphicsEffect(new QGraphicsOpacityEffect(m_card));
    setProgress(0.0);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // A single-shot connection keeps this finish step from running again at a later end of the
    // same animation.
    connect(&m_animation, &QVariantAnimation::finished, this, finish, Qt::SingleShotConnection);
    m_animation.start();
}

void PresentationLayer::dismiss(bool animated, std::function<void()> completion) {
    // A second dismiss during a dismissal, or after the screen is gone, does nothing.
    if (m_dismissing || !m_presented) {
        return;
    }
    m_dismissing = true;
    // A fade-in that is still running stops where it is, and the fade-out starts from that
    // progress.
    m_animation.stop();
    const bool coversPresenter =
        m_presented->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    ViewController *presenting = m_presented->presentingViewController();
    m_presented->beginAppearanceTransition(false, animated);
    if (coversPresenter && presenting) {
        presenting->beginAppearanceTransition(true, animated);
    }
    if (!animated) {
        finishDismissal(false, std::move(completion));
        return;
    }
    m_card->setGraphicsEffect(new QGraphicsOpacityEffect(m_card));
    // The current progress is applied to the new effect at once, so the card does not flash fully
    // opaque.
    setProgress(m_progress);
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(0.0);
    connect(
        &m_animation, &QVariantAnimation::finished, this,
        [this, completion = std::move(completion)]() mutable {
            finishDismissal(false, std::move(completion));
        },
        Qt::SingleShotConnection);
    m_animation.start();
}

void PresentationLayer::finishDismissal(bool, std::function<void()> completion) {
    QPointer<ViewController> presented = m_presented;
    ViewController *presenting = presented ? presented->presentingViewController() : nullptr;
    const bool coversPresenter =
        presented && presented->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    hide();
    // What had the focus before gets it back (hiding the layer hands a focus inside it to
    // whatever comes next, a text field maybe), so the screen below is as it was left.
    if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled()) {
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
    if (presenting) {
        // Clearing the presenter's link lets topmost stop at the presenter again.
        presenting->m_presented = nullptr;
    }
    if (presented) {
        presented->endAppearanceTransition();
    }
    if (coversPresenter && presenting) {
        presenting->endAppearanceTransition();
    }
    // The presented screen is released with its layer.
    deleteLater();
    if (completion) {
        completion();
    }
}

void PresentationLayer::paintEvent(QPaintEvent *) {
    // Example: a sheet half faded in paints at 0.4 * 0.5 = 0.2, which is alpha 51.
    const qreal alpha = dimAlpha() * m_progress;
    if (alpha <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(alpha * 255)));
}

void PresentationLayer::mousePressEvent(QMouseEvent *event) {
    // Every press is accepted, so clicks never reach the screens below the layer.
    event->accept();
    if (!m_presented || m_dismissing ||
        m_presented->modalPresentationStyle() != ModalPresentationStyle::Popover) {
        return;
    }
    // The card geometry leaves out the shadow margin, so a press on the shadow counts as outside.
    if (cardGeometry().contains(event->position().toPoint())) {
        return;
    }
    PopoverPresentationController *popover = m_presented->popoverPresentationController();
    PopoverPresentationControllerDelegate *delegate = popover->delegate();
    if (delegate && !delegate->popoverPresentationControllerShouldDismissPopover(popover)) {
        return;
    }
    QPointer<ViewController> presented = m_presented;
    // The delegate hears of the dismissal only when it completes and the screen still exists.
    m_presented->dismiss(true, [presented, delegate, popover] {
        if (delegate && presented) {
            delegate->popoverPresentationControllerDidDismissPopover(popover);
        }
    });
}

} // namespace vendara
