#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

namespace vendara {

// A plain view drawn the way a layer is: a fill with rounded corners and, unless it clips to
// its bounds, a shadow outside them.
class View : public QWidget {
    Q_OBJECT
public:
    struct Shadow {
        QColor color = Qt::black;
        qreal opacity = 0; // 0: no shadow
        QPointF offset{0, -3};
        qreal radius = 3; // blur radius in points
        bool operator==(const Shadow &) const = default;
    };

    explicit View(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);
    Shadow shadow() const { return m_shadow; }
    void setShadow(const Shadow &shadow);
    // Whether a shadow is drawn now (one is set and the view does not clip).
    bool drawsShadow() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyShadow();

    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    bool m_clips = false;
    Shadow m_shadow;
};

} // namespace vendara
