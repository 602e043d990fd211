#pragma once

#include <QColor>
#include <QLabel>

namespace vendara {

// A label with a background of its own, as a layer draws it: a fill with rounded corners
// (a radius of half the height draws a circle, or a pill when wider), and the text clipped
// to that shape when clipsToBounds is set.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    bool m_clips = false;
};

} // namespace vendara
