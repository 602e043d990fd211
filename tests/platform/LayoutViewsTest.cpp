/*
 * Renders Label and View into images and samples pixels to check corner rounding, clipping and
 * shadows. Also checks that a LayoutConstraint on a box layout opens a gap at the bottom according
 * to its sign and constant.
 */
#include "ScreenTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include <QBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Paints the widget and its children into a transparent image of the widget's size, so any pixel
// still at alpha 0 was never drawn.
QImage rendered(QWidget *widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(Label, HalfTheHeightAsCornerRadiusDrawsACircle) {
    Label badge(QStringLiteral("3"));
    badge.resize(24, 24);
    badge.setBackgroundColor(Qt::red);
    badge.setAlignment(Qt::AlignCenter);
    const QImage square = rendered(&badge);
    EXPECT_EQ(square.pixelColor(0, 0), QColor(Qt::red));

    // A radius of half the 24-pixel height rounds the corners fully: the corner pixels turn
    // transparent, while points near the middle of each edge stay red.
    badge.setCornerRadius(badge.height() / 2.0);
    badge.setClipsToBounds(true);
    const QImage circle = rendered(&badge);
    EXPECT_EQ(circle.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(circle.pixelColor(23, 23).alpha(), 0);
    EXPECT_EQ(circle.pixelColor(12, 2), QColor(Qt::red));
    EXPECT_EQ(circle.pixelColor(2, 12), QColor(Qt::red));
}

TEST(View, ShadowDrawsOutsideUnlessTheViewClips) {
    QWidget parent;
    parent.resize(100, 100);
    auto *bubble = new View(&parent);
    bubble->setGeometry(30, 30, 40, 40);
    bubble->setBackgroundColor(Qt::white);
    View::Shadow shadow;
    shadow.opacity = 0.5;
    shadow.offset = QPointF(0, 0);
    shadow.radius = 2;
    bubble->setShadow(shadow);
    EXPECT_TRUE(bubble->drawsShadow());
    // Just outside the bubble's edge the shadow darkens what is below.
    EXPECT_GT(rendered(&parent).pixelColor(50, 28).alpha(), 0);
    EXPECT_EQ(rendered(&parent).pixelColor(50, 10).alpha(), 0);

    // Clipping turns the shadow off, because the shadow lies outside the bounds; the white fill
    // inside remains.
    bubble->setClipsToBounds(true);
    EXPECT_FALSE(bubble->drawsShadow());
    EXPECT_EQ(rendered(&parent).pixelColor(50, 28).alpha(), 0);
    EXPECT_EQ(rendered(&parent).pixelColor(50, 50), QColor(Qt::white));
}

TEST(LayoutConstraint, ConstantOpensTheGapItsSignSays) {
    struct Case {
        int sign;
        double constant;
        int gap;
    };
    // Each case is sign, constant and expected gap. A constant whose sign disagrees with the given
    // sign gives no gap: sign -1 with -336 gives 336, but sign 1 with -10 gives 0.
    const std::vector<Case> cases = {{1, 300, 300}, {1, -10, 0}, {-1, -336, 336}, {-1, 20, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.constant);
        QWidget screen;
        screen.resize(200, 800);
        auto *column = new QVBoxLayout(&screen);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch();
        auto *bar = new QWidget;
        bar->setFixedHeight(50);
        column->addWidget(bar);
        LayoutConstraint below(column, c.sign);
        column->activate();
        EXPECT_EQ(bar->geometry().bottom() + 1, 800);

        below.setConstant(c.constant);
        below.layoutIfNeeded(); // laid out at once
        EXPECT_EQ(below.constant(), c.constant);
        EXPECT_EQ(below.gap(), c.gap);
        EXPECT_EQ(bar->geometry().bottom() + 1, 800 - c.gap);
    }
}

} // namespace
