#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace vendara {

class ViewController;

// Hosts one presented screen above the whole window: dims what is below when the style
// asks for it, places the screen (full screen, sheet, alert card or popover), fades it in
// and out, and lets an outside tap close a popover when its delegate allows it.
class PresentationLayer : public QWidget {
    Q_OBJECT
public:
    PresentationLayer(QWidget *window, ViewController *presented);

    void present(bool animated, std::function<void()> completion);
    void dismiss(bool animated, std::function<void()> completion);

    ViewController *presented() const { return m_presented; }
    // The container screen's card (the popover or sheet) in window coordinates.
    QRect cardGeometry() const;

    static PresentationLayer *of(const ViewController *presented);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCard();
    void setProgress(qreal progress);
    void finishDismissal(bool fromOutsideTap, std::function<void()> completion);
    qreal dimAlpha() const;

    QPointer<ViewController> m_presented;
    QPointer<QWidget> m_focusBefore; // the window's focus when the screen was presented
    QWidget *m_card = nullptr;
    QVariantAnimation m_animation;
    qreal m_progress = 0.0;
    bool m_dismissing = false;
};

} // namespace vendara
