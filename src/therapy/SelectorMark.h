#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace vendara {

// The mark beside a list that shows which row is chosen. Its top is the layout constant
// `selectorTopConstraint`; a move to a tapped row springs into place in 0.5 s.
class SelectorMark : public QWidget {
    Q_OBJECT
public:
    explicit SelectorMark(QWidget *parent);

    qreal selectorTopConstraint() const { return m_top; }
    void setSelectorTopConstraint(qreal top, bool animated);
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place(qreal top);

    QVariantAnimation m_animation;
    qreal m_top = 0;
};

// Critically damped spring (damping 1) with an initial velocity of 1, as progress 0..1 over
// the animation's time 0..1.
qreal criticallyDampedSpring(qreal t);

} // namespace vendara
