#pragma once

#include <QWidget>

#include <functional>

namespace vendara {

// The screen dimmed under an open menu; a tap on it is `tapped` (the menu closes, as it does
// by its button).
class DimmingLayer : public QWidget {
public:
    explicit DimmingLayer(std::function<void()> tapped, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_tapped;
};

} // namespace vendara
