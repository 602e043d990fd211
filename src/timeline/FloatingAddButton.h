#pragma once

#include <QAbstractButton>

namespace vendara {

// The round add button that floats over a screen; it turns by `rotation` degrees.
class FloatingAddButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
public:
    explicit FloatingAddButton(QWidget *parent = nullptr);

    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_rotation = 0;
};

} // namespace vendara
