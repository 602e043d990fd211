#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace vendara {

// A spinning activity indicator. Its natural size is 20 (medium) or 37 (large) points;
// a scale enlarges it about its centre.
class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    enum class Style { Medium, Large };

    explicit ActivityIndicatorView(Style style = Style::Medium, QWidget *parent = nullptr);

    int naturalSide() const { return m_style == Style::Large ? 37 : 20; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal scale() const { return m_scale; }
    // Places the scaled indicator about the centre of the natural frame at `topLeft`.
    void setScale(qreal scale, const QPoint &naturalTopLeft);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_color = Qt::white;
    qreal m_scale = 1.0;
    int m_step = 0;
    QTimer m_timer;
};

} // namespace vendara
