#pragma once

#include <QPushButton>
#include <QWidget>

namespace vendara {

// A minus / plus pair that steps a number within a range.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value); // clamped; no signal
    double minimumValue() const { return m_minimum; }
    double maximumValue() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    void setStepValue(double step) { m_step = step; }

    QPushButton *decrementButton() const { return m_minus; }
    QPushButton *incrementButton() const { return m_plus; }

Q_SIGNALS:
    // The user changed the value.
    void valueChanged();

private:
    void stepBy(double delta);
    void refresh();

    QPushButton *m_minus;
    QPushButton *m_plus;
    double m_value = 1;
    double m_minimum = 1;
    double m_maximum = 99;
    double m_step = 1;
};

} // namespace vendara
