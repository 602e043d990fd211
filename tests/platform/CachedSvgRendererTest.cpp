/*
 * Checks that CachedSvgRenderer draws onto raster painters from a kept raster for each target size
 * and ratio. That raster must look like QSvgRenderer drawing straight onto the canvas, must be
 * reused, and the number kept is capped at MaxRasters. PDF writers, QPicture recordings and
 * rotated painters get vector paths and no raster. Image::fromSvg and a rounded ImageView are also
 * checked: they stay vectors in a PDF and show the right pixels on screen. The helpers canvas and
 * largestDifference make white targets and compare them.
 */
#include "platform/ui/CachedSvgRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPixmap>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// A picture with sharp edges and a diagonal, so a blurred or misplaced raster shows.
const QByteArray Picture = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40">
<rect x="4" y="4" width="32" height="32" fill="#2a6fdb"/>
<path d="M4 36 L36 4" stroke="#ffffff" stroke-width="3"/>
<circle cx="28" cy="28" r="5" fill="#e03a3a"/></svg>)";

// size is in layout units and the buffer in device pixels: for example, 72x72 at ratio 1.5 gives
// 108x108 pixels. The ratio is set so painters still draw in layout units.
QImage canvas(QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

// Returns the largest gap in any red, green or blue channel over a's pixels, so 0 means identical;
// alpha is ignored and b must be at least as large as a.
int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

TEST(CachedSvgRenderer, OnScreenTheVectorsAreDrawnFromAKeptRasterThatLooksTheSame) {
    struct Case {
        qreal ratio;
        QRectF target;
    };
    // Includes a fractional ratio and offset targets. For example, (10, 2, 40, 40) at 1.5 lands at
    // device pixels (15, 3) with a size of 60x60.
    const Case cases[] = {{1.0, QRectF(8, 6, 56, 56)},
                          {2.0, QRectF(8, 6, 56, 56)},
                          {1.0, QRectF(0, 0, 28, 28)},
                          {1.5, QRectF(10, 2, 40, 40)}};
    for (const Case &c : cases) {
        CachedSvgRenderer image(Picture);
        ASSERT_TRUE(image.isValid());
        QImage drawn = canvas(QSize(72, 72), c.ratio);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            image.draw(painter, c.target);
        }
        // The same vectors drawn straight onto the canvas.
        QImage direct = canvas(QSize(72, 72), c.ratio);
        {
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing);
            QSvgRenderer(Picture).render(&painter, c.target);
        }
        // 48 leaves room for antialiased edges that differ between scaling a raster and drawing
        // the vectors.
        EXPECT_LE(largestDifference(drawn, direct), 48) << c.ratio << " " << c.target.width();
        EXPECT_EQ(image.rasterCount(), 1);

        // Drawn again at the same size and ratio, the raster is reused.
        QImage again = canvas(QSize(72, 72), c.ratio);
        {
            QPainter painter(&again);
            image.draw(painter, c.target);
        }
        EXPECT_EQ(image.rasterCount(), 1);
        // The second painter has no Antialiasing hint, yet the result is pixel-identical, so the
        // kept raster does not depend on the painter's hints.
        EXPECT_EQ(again, drawn);
    }
}

TEST(CachedSvgRenderer, RastersAreKeptPerSizeAndRatioWithinABound) {
    CachedSvgRenderer image(Picture);
    QImage one = canvas(QSize(200, 200), 1.0);
    QImage two = canvas(QSize(200, 200), 2.0);
    {
        QPainter painter(&one);
        image.draw(painter, QRectF(0, 0, 30, 30));
    }
    {
        QPainter painter(&two);
        image.draw(painter, QRectF(0, 0, 30, 30));
    }
    EXPECT_EQ(image.rasterCount(), 2);
    QPainter painter(&one);
    // Sizes 10 to 190 give 19 sizes at ratio 1.0, and together with 30 at ratio 2.0 that makes 20
    // distinct keys, so the count is expected to stop at MaxRasters.
    for (int size = 10; size < 200; size += 10) {
        image.draw(painter, QRectF(0, 0, size, size));
    }
    EXPECT_EQ(image.rasterCount(), int(CachedSvgRenderer::MaxRasters));
}

TEST(CachedSvgRenderer, PdfsRecordingsAndTurnedPaintersGetTheVectors) {
    CachedSvgRenderer image(Picture);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        QPainter painter(&writer);
        image.draw(painter, QRectF(100, 100, 400, 400));
    }
    QPicture recording;
    {
        QPainter painter(&recording);
        image.draw(painter, QRectF(0, 0, 40, 40));
    }
    QImage turned = canvas(QSize(80, 80), 1.0);
    {
        QPainter painter(&turned);
        painter.translate(40, 40);
        painter.rotate(30);
        image.draw(painter, QRectF(-20, -20, 40, 40));
    }
    // None of the three targets may make a raster: not the PDF, not the recording, and not the
    // painter turned by 30 degrees.
    EXPECT_EQ(image.rasterCount(), 0);
    // The PDF holds the drawing as paths, not as a picture.
    EXPECT_FALSE(pdf.data().contains("/Subtype /Image"));
    // The size check makes sure something was actually written, so the missing image entry is not
    // just an empty file.
    EXPECT_GT(pdf.data().size(), 500);
}

TEST(CachedSvgRenderer, AnImagesPdfHoldsPathsAndItsScreenDrawingThePicture) {
    const Image image = Image::fromSvg(Picture);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        QPainter painter(&writer);
        image.draw(painter, QRectF(100, 100, 400, 400));
    }
    EXPECT_FALSE(pdf.data().contains("/Subtype /Image"));
    // The 40-unit pixmap matches the 40-unit viewBox. (10, 10) falls inside the square, (28, 28)
    // is the centre of the dot, and (1, 1) lies outside the square, which starts at 4, so it is
    // transparent.
    const QImage shown = image.pixmap(QSize(40, 40)).toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(0x2a, 0x6f, 0xdb)); // the square
    EXPECT_EQ(shown.pixelColor(28, 28), QColor(0xe0, 0x3a, 0x3a)); // the dot
    EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 0);
}

TEST(CachedSvgRenderer, ARoundedImageViewIsCutOnScreenAndStaysVectorInAPdf) {
    QWidget page;
    page.resize(120, 120);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    auto *view = new ImageView(Image::fromSvg(Picture), &page);
    view->setGeometry(20, 20, 80, 80);
    // A radius of half the 80-unit side turns the view into a circle centred on (60, 60) in page
    // coordinates.
    view->setCornerRadius(40); // a circle
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap shot(page.size() * ratio);
        shot.setDevicePixelRatio(ratio);
        page.render(&shot);
        const QImage image = shot.toImage();
        // Maps a point in layout units to the pixel that shows it at the current ratio.
        const auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
        // The square shows inside; its corner, cut by the radius, shows the page.
        EXPECT_EQ(at(40, 40), QColor(0x2a, 0x6f, 0xdb)) << ratio;
        // (29, 29) lies inside the square, which fills the view at twice the viewBox scale, but it
        // is about 43.8 from the circle's centre, beyond the radius of 40, so the page shows. (90,
        // 90) is cut the same way at about 42.4.
        EXPECT_EQ(at(29, 29), QColor(Qt::white)) << ratio;
        EXPECT_EQ(at(90, 90), QColor(Qt::white)) << ratio;
    }
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        QPainter painter(&writer);
        // Only DrawChildren is passed, so the page's own background is not painted into the PDF.
        page.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    EXPECT_FALSE(pdf.data().contains("/Subtype /Image"));
}
