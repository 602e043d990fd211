#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/lists/TableView.h"
#include "views/AccessoryFrame.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vendara {

class ImageView;

// A row of the platform's basic style: an image view at the leading edge, then a text label,
// and an optional accessory view at the trailing edge. `selectedBackground` (when valid)
// fills the row while the table marks it.
class BasicCell : public QWidget {
    Q_OBJECT
public:
    explicit BasicCell(QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_label; }
    ImageView *imageView() const { return m_image; }
    // Names the image (the empty name hides the image view).
    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }
    void setImageSize(int size);

    // The cell owns the accessory; a new one replaces (and deletes) the previous one.
    void setAccessoryView(QWidget *view);
    QWidget *accessoryView() const { return m_accessory; }

    void setSelectedBackground(const QColor &color) { m_selectedBackground = color; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();

    ImageView *m_image;
    QLabel *m_label;
    QString m_imageName;
    QPointer<QWidget> m_accessory;
    QColor m_selectedBackground;
    int m_imageSize = 28;
    bool m_selected = false;
};

// A button showing one named image; its tag (viewTag) says which entry it acts on.
class AccessoryButton : public QPushButton {
    Q_OBJECT
public:
    explicit AccessoryButton(const QString &imageName, QWidget *parent = nullptr);
    QString imageName() const { return m_imageName; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageName;
    Image m_image;
};

// A text button for the navigation bar, in the app's tint.
QPushButton *makeBarButton(const QString &title, const QString &objectName, bool bold = false);

// A small caption above a list.
QLabel *makeListCaption(const QString &text, QWidget *parent = nullptr);

} // namespace vendara
