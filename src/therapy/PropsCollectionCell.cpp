/*
 * Draws one prop tile as a rounded white card holding a picture, a name, an add button, and a tick
 * that is visible only while the tile is selected. The picture, name and tick ignore the mouse, so
 * a tap on any of them reaches the cell and selects it, and only the add button takes its own
 * clicks. setSelected shows or hides the tick and repaints, so paintEvent can draw a thicker
 * tinted border. resizeEvent places each child at fixed offsets from the tile's edges.
 */
#include "therapy/PropsCollectionCell.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vendara {

PropsCollectionCell::PropsCollectionCell(QWidget *parent)
    : CollectionViewCell(parent)
    , m_picture(new ImageView(this))
    , m_name(new QLabel(this))
    , m_indicator(
          new ImageView(Assets::image(QStringLiteral("cellSelected")).value_or(Image()), this))
    , m_add(new QPushButton(this)) {
    m_picture->setObjectName(QStringLiteral("propImageView"));
    m_picture->setContentMode(ImageView::ContentMode::AspectFit);
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    m_name->setFont(Theme::font(17, QFont::DemiBold));
    Style::setLook(m_name, "labelText");
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setObjectName(QStringLiteral("selectionIndicator"));
    m_indicator->setContentMode(ImageView::ContentMode::AspectFit);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tick is hidden until setSelected(true) is called.
    m_indicator->hide();
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setFocusPolicy(Qt::NoFocus);
    m_add->setCursor(Qt::PointingHandCursor);
    // The button gets an icon only when the asset exists, and otherwise stays a bare button.
    if (std::optional<Image> add = Assets::image(QStringLiteral("addIcon"))) {
        m_add->setIcon(add->icon());
        m_add->setIconSize(QSize(28, 28));
    }
    Style::setLook(m_add, "bareButton");
    // The tile is selected by a tap anywhere but the add button.
    setBackgroundColor(Qt::white);
}

void PropsCollectionCell::setSelected(bool selected) {
    // The base state is set before repainting, so paintEvent's isSelected() already sees the new
    // value.
    CollectionViewCell::setSelected(selected);
    m_indicator->setVisible(selected);
    update();
}

void PropsCollectionCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is inset by 1 so the border is not clipped at the widget's edges.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(isSelected() ? Theme::tint() : Theme::separator(), isSelected() ? 2.5 : 1));
    painter.drawRoundedRect(card, 14, 14);
}

void PropsCollectionCell::resizeEvent(QResizeEvent *) {
    const int w = width();
    const int h = height();
    // For a 234 by 192 tile the picture is at (20, 20) sized 194 by 100 and the name is at y 132,
    // 154 wide. The add button is at (178, 134) and the tick at (190, 14).
    m_picture->setGeometry(20, 20, w - 40, h - 92);
    m_name->setGeometry(20, h - 60, w - 80, 40);
    m_add->setGeometry(w - 56, h - 58, 36, 36);
    m_indicator->setGeometry(w - 44, 14, 30, 30);
}

} // namespace vendara
