/*
 * Works out where a popover's content goes in window coordinates, and sets up a screen to be shown
 * as a popover. frameInWindow maps the source rectangle through the source view, places the frame
 * from the arrow directions, then clamps it inside the window's margin. presentAsPopover fills the
 * popover's controller, then presents the popover from the presenter.
 */
#include "platform/ui/PopoverPresentationController.h"

#include "platform/ui/ViewController.h"

namespace vendara {

QRect PopoverPresentationController::frameInWindow(const QWidget *window, const QSize &size) const {
    constexpr int Margin = 8;
    QRectF source = m_sourceRect;
    if (m_sourceView && window) {
        // The source view's origin in the window, plus the rectangle's offset in that view.
        source.moveTopLeft(QPointF(m_sourceView->mapTo(window, QPoint(0, 0))) +
                           m_sourceRect.topLeft());
    }
    QPointF topLeft;
    if (m_arrows == ArrowNone) {
        topLeft = source.center() - QPointF(size.width() / 2.0, size.height() / 2.0);
    } else {
        topLeft = QPointF(source.center().x() - size.width() / 2.0, source.bottom() + Margin);
        const int windowHeight = window ? window->height() : 0;
        // The frame goes above the source only when down is permitted and placing it below would
        // pass the window's bottom.
        if ((m_arrows & ArrowDown) && topLeft.y() + size.height() > windowHeight) {
            topLeft.setY(source.top() - Margin - size.height());
        }
    }
    QRect frame(topLeft.toPoint(), size);
    if (window) {
        const QRect bounds = window->rect().adjusted(Margin, Margin, -Margin, -Margin);
        // qMax keeps the upper bound from falling below the lower one. Example: a 300 wide window
        // and a 400 wide frame give bounds 8..291 and an upper bound of max(8, -108) = 8, so the
        // frame's left is 8.
        frame.moveLeft(qBound(bounds.left(), frame.left(),
                              qMax(bounds.left(), bounds.right() - frame.width() + 1)));
        frame.moveTop(qBound(bounds.top(), frame.top(),
                             qMax(bounds.top(), bounds.bottom() - frame.height() + 1)));
    }
    return frame;
}

void presentAsPopover(ViewController *presenter, ViewController *popover, const QSize &size,
                      const QRectF &sourceRect, PopoverPresentationControllerDelegate *delegate,
                      QWidget *sourceView, std::function<void()> completion) {
    popover->setModalPresentationStyle(ModalPresentationStyle::Popover);
    PopoverPresentationController *controller = popover->popoverPresentationController();
    controller->setBackgroundColor(Qt::white);
    popover->setPreferredContentSize(size);
    controller->setPermittedArrowDirections(PopoverPresentationController::ArrowNone);
    controller->setSourceView(sourceView ? sourceView : presenter->view());
    controller->setSourceRect(sourceRect);
    controller->setDelegate(delegate);
    presenter->present(popover, true, std::move(completion));
}

} // namespace vendara
