/*
 * A row widget of the exercise chooser. Its three child views pass mouse events through, so the
 * cell itself receives the clicks. setSelected swaps the tick picture and turns a light tint on or
 * off, and resizeEvent places the children from fixed offsets around the row's vertical middle.
 */
#include "therapy/ExerciseCell.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QPainter>

namespace vendara {

namespace {
// A missing asset gives an empty Image instead of failing.
Image named(const QString &name) {
    return Assets::image(name).value_or(Image());
}
} // namespace

ExerciseCell::ExerciseCell(QWidget *parent)
    : QWidget(parent)
    , m_selectionImage(new ImageView(named(QStringLiteral("cellDeselected")), this))
    , m_thumbnail(new ImageView(this))
    , m_name(new QLabel(this)) {
    m_selectionImage->setObjectName(QStringLiteral("selectionImageView"));
    m_thumbnail->setObjectName(QStringLiteral("thumbnailImageView"));
    m_name->setObjectName(QStringLiteral("nameLabel"));
    m_selectionImage->setContentMode(ImageView::ContentMode::AspectFit);
    m_thumbnail->setContentMode(ImageView::ContentMode::AspectFit);
    m_thumbnail->setCornerRadius(10);
    m_name->setFont(Theme::font(17));
    Style::setLook(m_name, "labelText");
    // Clicks on any child land on the cell, so the whole row is one target.
    for (QWidget *part : {static_cast<QWidget *>(m_selectionImage),
                          static_cast<QWidget *>(m_thumbnail), static_cast<QWidget *>(m_name)}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ExerciseCell::setThumbnailName(const QString &name) {
    m_thumbnailName = name;
    m_thumbnail->setImage(name.isEmpty() ? Image() : named(name));
}

void ExerciseCell::setSelected(bool selected) {
    // Returning early skips reloading the picture and repainting when nothing changed.
    if (m_highlighted == selected) {
        return;
    }
    m_highlighted = selected;
    m_selectionImage->setImage(
        named(selected ? QStringLiteral("cellSelected") : QStringLiteral("cellDeselected")));
    update();
}

void ExerciseCell::resizeEvent(QResizeEvent *) {
    const int h = height();
    // Example at the 76-point row height: the tick sits at y 24, the thumbnail at y 10, and the
    // label runs from x 136 to 16 points short of the right edge.
    m_selectionImage->setGeometry(20, (h - 28) / 2, 28, 28);
    m_thumbnail->setGeometry(64, (h - 56) / 2, 56, 56);
    m_name->setGeometry(136, 0, qMax(0, width() - 152), h);
}

void ExerciseCell::paintEvent(QPaintEvent *) {
    // A selected row is filled with the theme tint at 6% opacity.
    if (m_highlighted) {
        QColor tint = Theme::tint();
        tint.setAlphaF(0.06);
        QPainter(this).fillRect(rect(), tint);
    }
}

} // namespace vendara
