#pragma once

#include "platform/ui/Image.h"

#include <QWidget>

namespace vendara {

// Shows an Image with a content mode, drawn at the screen's pixel ratio.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    ImageView(const Image &image, QWidget *parent = nullptr);

    Image image() const { return m_image; }
    void setImage(const Image &image);

    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // Where the picture lands inside `bounds` for this mode.
    static QRectF imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode);

    // Rounded corners; half the width draws a circle.
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Image m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
    qreal m_cornerRadius = 0;
};

} // namespace vendara
