/*
 * Checks that the listed asset names load as images of non-empty size, and that unknown, empty or
 * path-like names give no image. A fallback name is used only when the first name has none.
 * Pixmaps are made at the requested device pixel ratio.
 */
#include "platform/ui/Assets.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vendara;

TEST(Assets, NamedImagesAndACleanNotFound) {
    for (const char *name :
         {"logo", "loginBackground", "userNameIcon", "passwordIcon", "chevronDown"}) {
        const std::optional<Image> image = Assets::image(QString::fromLatin1(name));
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_FALSE(image->size().isEmpty()) << name;
    }
    EXPECT_FALSE(Assets::image(QStringLiteral("appointmentCategory99")).has_value());
    EXPECT_FALSE(Assets::image(QString()).has_value());
    // A relative path that leaves the images folder gives nothing, even though "logo" on its own
    // exists.
    EXPECT_FALSE(Assets::image(QStringLiteral("../images/logo")).has_value());
    EXPECT_FALSE(Assets::exists(QStringLiteral("PlaceHolderThatIsMissing")));

    // The fallback is used only when the name has no image.
    const Image fallback = Assets::image(QStringLiteral("missing"), QStringLiteral("logo"));
    EXPECT_FALSE(fallback.isNull());
    // With a fallback the result is a plain Image, so "nothing found" is a null Image rather than
    // an empty optional.
    EXPECT_TRUE(Assets::image(QStringLiteral("missing"), QStringLiteral("alsoMissing")).isNull());
}

TEST(Assets, ImagesDrawSharpAtTheScreensPixelRatio) {
    const Image logo = *Assets::image(QStringLiteral("logo"));
    const QPixmap one = logo.pixmap(QSize(32, 32), 1.0);
    const QPixmap two = logo.pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(one.size(), QSize(32, 32));
    // At ratio 2.0 the 32x32 request becomes 64x64 device pixels but still measures 32x32 in
    // layout units.
    EXPECT_EQ(two.size(), QSize(64, 64));
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(32, 32));
    // Something is drawn, and the corner of the rounded tile stays clear.
    const QImage image = two.toImage();
    // (32, 32) is the centre of the 64-pixel image, which falls inside the drawn tile.
    EXPECT_GT(qAlpha(image.pixel(32, 32)), 200);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}
