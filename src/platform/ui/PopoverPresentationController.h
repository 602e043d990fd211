#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>

namespace vendara {

class PopoverPresentationController;
class ViewController;

// Optional answers of whoever presents a popover.
class PopoverPresentationControllerDelegate {
public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    // Asked when the user taps outside the popover; false keeps it open.
    virtual bool
    popoverPresentationControllerShouldDismissPopover(PopoverPresentationController *) {
        return true;
    }
    virtual void popoverPresentationControllerDidDismissPopover(PopoverPresentationController *) {}
};

// Where and how a popover shows: next to a rectangle of a source view.
class PopoverPresentationController {
public:
    enum ArrowDirection {
        ArrowNone = 0,
        ArrowUp = 1,
        ArrowDown = 2,
        ArrowLeft = 4,
        ArrowRight = 8,
        ArrowAny = 15
    };

    explicit PopoverPresentationController(ViewController *presented)
        : m_presented(presented) {}

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    QWidget *sourceView() const { return m_sourceView; }
    void setSourceView(QWidget *view) { m_sourceView = view; }
    // In the source view's coordinates.
    QRectF sourceRect() const { return m_sourceRect; }
    void setSourceRect(const QRectF &rect) { m_sourceRect = rect; }

    int permittedArrowDirections() const { return m_arrows; }
    void setPermittedArrowDirections(int directions) { m_arrows = directions; }

    // Not owned; must outlive the presentation.
    PopoverPresentationControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(PopoverPresentationControllerDelegate *delegate) { m_delegate = delegate; }

    ViewController *presentedViewController() const { return m_presented; }

    // Where the popover's content goes in `window` coordinates for a content of `size`:
    // centred on the source rectangle when it has no arrow, else below (or above) it;
    // always inside the window.
    QRect frameInWindow(const QWidget *window, const QSize &size) const;

private:
    ViewController *m_presented;
    QColor m_backgroundColor = Qt::white;
    QPointer<QWidget> m_sourceView;
    QRectF m_sourceRect;
    int m_arrows = ArrowAny;
    PopoverPresentationControllerDelegate *m_delegate = nullptr;
};

// The one set-up every popover made in code shares: popover style, white background, no
// arrow, the presenter's view as source (unless another is given), a fixed preferred size,
// presented with animation.
void presentAsPopover(ViewController *presenter, ViewController *popover, const QSize &size,
                      const QRectF &sourceRect,
                      PopoverPresentationControllerDelegate *delegate = nullptr,
                      QWidget *sourceView = nullptr, std::function<void()> completion = {});

} // namespace vendara
