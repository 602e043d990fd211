#pragma once

#include <QLabel>
#include <QMargins>

namespace vendara {

// A label that draws its text inside fixed insets (5 above and below) and grows its natural
// size by them.
class PaddingLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int topInset = 5;
    static constexpr int bottomInset = 5;
    static constexpr int leftInset = 0;
    static constexpr int rightInset = 0;

    explicit PaddingLabel(QWidget *parent = nullptr);
    explicit PaddingLabel(const QString &text, QWidget *parent = nullptr);

    // The rectangle the text is drawn in for `bounds`.
    static QRect textRect(const QRect &bounds);
    // The natural size for a text of natural size `textSize`.
    static QSize intrinsicSize(const QSize &textSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vendara
