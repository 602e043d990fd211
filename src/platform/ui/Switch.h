#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace vendara {

// An on/off switch, as tablets show it: a pill with a sliding knob. `toggled` / `clicked`
// come from QAbstractButton; isOn() is isChecked().
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated);

    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QVariantAnimation m_knob;
    qreal m_position = 0.0;
};

} // namespace vendara
