/*
 * Wraps a double value kept within [minimum, maximum] with a minus and a plus button. Each click
 * steps by m_step and emits valueChanged only if the clamped value actually moved. After every
 * change, refresh disables whichever button points past its bound.
 */
#include "platform/ui/Stepper.h"

#include "platform/ui/Style.h"

#include <QBoxLayout>

namespace vendara {

Stepper::Stepper(QWidget *parent)
    : QWidget(parent)
    , m_minus(new QPushButton(QStringLiteral("\u2212"), this))
    , m_plus(new QPushButton(QStringLiteral("+"), this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QPushButton *button : {m_minus, m_plus}) {
        button->setFixedSize(44, 30);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        Style::setLook(button, "stepperButton");
        layout->addWidget(button);
    }
    m_minus->setObjectName(QStringLiteral("decrement"));
    m_plus->setObjectName(QStringLiteral("increment"));
    // Clicks go through stepBy, so a click at a bound, clamped back to the same value, emits
    // nothing.
    connect(m_minus, &QPushButton::clicked, this, [this] { stepBy(-m_step); });
    connect(m_plus, &QPushButton::clicked, this, [this] { stepBy(m_step); });
    refresh();
}

void Stepper::setValue(double value) {
    m_value = qBound(m_minimum, value, m_maximum);
    refresh();
}

void Stepper::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    // A maximum below the minimum collapses to the minimum: setRange(5, 2) gives [5, 5]. The
    // current value is then clamped into the new range.
    m_maximum = qMax(minimum, maximum);
    setValue(m_value);
}

void Stepper::stepBy(double delta) {
    const double before = m_value;
    setValue(m_value + delta);
    if (m_value != before) {
        Q_EMIT valueChanged();
    }
}

void Stepper::refresh() {
    m_minus->setEnabled(m_value > m_minimum);
    m_plus->setEnabled(m_value < m_maximum);
}

} // namespace vendara
