/*
 * Dims a whole window with a child widget that paints 60% black, swallows presses and holds a
 * rounded 120-square box with a spinner and a label. showLoadingOverlay adds a new overlay over
 * the target window at once. hideLoadingOverlay finds it by its view tag in a later turn of the
 * main queue and deletes it. Each show adds one overlay and each hide removes at most one, so
 * shows and hides must pair.
 */
#include "views/LoadingOverlay.h"

#include "platform/base/MainQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace vendara {

namespace {
constexpr int BoxSide = 120;

class OverlayView : public QWidget {
public:
    explicit OverlayView(QWidget *window)
        : QWidget(window) {
        setObjectName(QStringLiteral("loadingOverlay"));
        setProperty("coversWindow", true);
        // This tag is how hideLoadingOverlay finds the overlay among the window's children.
        setViewTag(this, LoadingOverlayTag);
        setGeometry(window->rect());
        m_box = new Box(this);
        m_box->setObjectName(QStringLiteral("loadingBox"));
        auto *indicator = new ActivityIndicatorView(ActivityIndicatorView::Style::Large, m_box);
        indicator->setObjectName(QStringLiteral("loadingIndicator"));
        indicator->setColor(Qt::white);
        // x = (120 - the indicator's natural side) / 2 centres the spinner sideways; it sits 15
        // below the box's top.
        indicator->setScale(1.5, QPoint((BoxSide - indicator->naturalSide()) / 2, 15));
        indicator->startAnimating();
        auto *label = new QLabel(QStringLiteral("Loading.."), m_box);
        label->setObjectName(QStringLiteral("loadingLabel"));
        // The label spans the box's full width at y = 72, below the spinner.
        label->setGeometry(0, 72, 120, 24);
        label->setAlignment(Qt::AlignCenter);
        Style::setLook(label, "loadingText");
        layoutBox();
    }

protected:
    // Re-centres the box whenever the overlay changes size.
    void resizeEvent(QResizeEvent *) override { layoutBox(); }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // An alpha of 0.6 × 255 rounds to 153.
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.6 * 255)));
    }
    // Taps do not reach the screen below while it loads.
    void mousePressEvent(QMouseEvent *) override {}

private:
    class Box : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, qRound(0.8 * 255)));
            // An alpha of 0.8 × 255 rounds to 204; the corners have a radius of 10.
            painter.drawRoundedRect(QRectF(rect()), 10, 10);
        }
    };

    void layoutBox() {
        QRect box(0, 0, BoxSide, BoxSide);
        box.moveCenter(rect().center());
        // Children are clipped to the box; they stay clear of its rounded corners.
        m_box->setGeometry(box);
    }

    Box *m_box;
};

QWidget *target(QWidget *window) {
    // Uses the top-level window of the widget passed; with none passed, it uses the key window.
    return window ? window->window() : Window::keyWindow();
}
} // namespace

void showLoadingOverlay(QWidget *window) {
    QWidget *host = target(window);
    // With no window at all, nothing is shown.
    if (!host) {
        return;
    }
    auto *overlay = new OverlayView(host);
    // Raised above any siblings already in the window.
    overlay->raise();
    overlay->show();
}

void hideLoadingOverlay(QWidget *window) {
    // A QPointer, so a window destroyed before the queued call runs is skipped.
    QPointer<QWidget> host = target(window);
    // The search and removal run later on the main queue, not during this call.
    MainQueue::post([host] {
        if (!host) {
            return;
        }
        for (QObject *child : host->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (widget && viewTag(widget) == LoadingOverlayTag) {
                // Hidden at once and deleted by the event loop; returning after the first match
                // means one hide removes one overlay.
                widget->hide();
                widget->deleteLater();
                return;
            }
        }
    });
}

} // namespace vendara
