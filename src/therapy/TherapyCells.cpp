/*
 * Builds the row widgets and small controls of the therapy lists. A cell lays out an optional
 * image, a label and an optional accessory by hand. There is also an image-only push button, plus
 * factories for navigation-bar buttons and list captions. BasicCell recomputes its layout whenever
 * its image, image size, accessory or own size changes, and paints a background only while
 * selected.
 */
#include "therapy/TherapyCells.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QPainter>

namespace vendara {

BasicCell::BasicCell(QWidget *parent)
    : QWidget(parent)
    , m_image(new ImageView(this))
    , m_label(new QLabel(this)) {
    m_image->setContentMode(ImageView::ContentMode::AspectFit);
    m_image->hide();
    m_label->setFont(Theme::font(16));
    Style::setLook(m_label, "labelText");
    // Label and image pass clicks through, so presses reach the cell (and the table under it)
    // rather than its children.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BasicCell::setImageName(const QString &name) {
    m_imageName = name;
    // An unknown name yields an empty Image while the view stays visible and keeps its space in
    // the layout; only the empty name hides it.
    const std::optional<Image> image = name.isEmpty() ? std::nullopt : Assets::image(name);
    m_image->setImage(image.value_or(Image()));
    m_image->setVisible(!name.isEmpty());
    layoutContent();
}

void BasicCell::setImageSize(int size) {
    m_imageSize = size;
    layoutContent();
}

void BasicCell::setAccessoryView(QWidget *view) {
    // Passing the current accessory again keeps it instead of deleting it. m_accessory is a
    // QPointer, so an accessory deleted elsewhere reads as null here.
    if (m_accessory && m_accessory != view) {
        delete m_accessory;
    }
    m_accessory = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutContent();
}

void BasicCell::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void BasicCell::paintEvent(QPaintEvent *) {
    if (m_selected && m_selectedBackground.isValid()) {
        // A default, invalid color means the selection shows no fill at all.
        QPainter(this).fillRect(rect(), m_selectedBackground);
    }
}

void BasicCell::resizeEvent(QResizeEvent *) {
    layoutContent();
}

void BasicCell::layoutContent() {
    // Without an image or accessory in a 320-wide row, the label spans x 16 to 304. With a
    // 28-point image, the image sits at x 16 and the label starts at 16 + 28 + 14 = 58.
    int x = 16;
    // isVisibleTo(this) rather than isVisible, so the layout is right even before the cell itself
    // is shown.
    if (m_image->isVisibleTo(this)) {
        m_image->setGeometry(x, (height() - m_imageSize) / 2, m_imageSize, m_imageSize);
        x += m_imageSize + 14;
    }
    int right = width() - 16;
    if (m_accessory) {
        // 35 x 35 at x = row width - 55, centred vertically.
        m_accessory->setGeometry(accessoryFrame(size()));
        // The label stops 8 points short of the accessory. qMax below keeps its width from going
        // negative in a narrow row.
        right = m_accessory->x() - 8;
    }
    m_label->setGeometry(x, 0, qMax(0, right - x), height());
}

AccessoryButton::AccessoryButton(const QString &imageName, QWidget *parent)
    : QPushButton(parent)
    , m_imageName(imageName)
    , m_image(Assets::image(imageName).value_or(Image())) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void AccessoryButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        // Half opacity while pressed is the button's only press feedback, since the flat button
        // paints nothing else.
        painter.setOpacity(0.5);
    }
    m_image.draw(painter, QRectF(rect()));
}

QPushButton *makeBarButton(const QString &title, const QString &objectName, bool bold) {
    // The button has no parent; whoever takes it must place it in a bar or layout that then owns
    // it.
    auto *button = new QPushButton(title);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(Theme::font(17, bold ? QFont::DemiBold : QFont::Normal));
    Style::setLook(button, "therapyBarButton");
    return button;
}

QLabel *makeListCaption(const QString &text, QWidget *parent) {
    // Captions always show in upper case, whatever case the caller passes.
    auto *label = new QLabel(text.toUpper(), parent);
    label->setFont(Theme::font(13, QFont::DemiBold));
    Style::setLook(label, "listCaption");
    return label;
}

} // namespace vendara
