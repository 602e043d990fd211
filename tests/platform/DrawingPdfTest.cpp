#include "platform/ink/Drawing.h"
#include "platform/pdf/PdfPaintDevice.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace vendara;

namespace {

constexpr int Side = 200; // points

// Joined-up writing as a stylus gives it: a point every half point or so, loops, and a
// pressure that rises and falls.
Drawing handwriting() {
    Drawing drawing;
    for (int line = 0; line < 3; ++line) {
        Stroke stroke;
        for (int i = 0; i < 700; ++i) {
            const qreal a = i / 12.0;
            stroke.points.push_back(
                {QPointF(15 + i * 0.22 + 6 * std::cos(a), 40 + line * 60 + 14 * std::sin(a + line)),
                 0.5 + 0.5 * std::sin(i / 40.0), i / 240.0});
        }
        drawing.append(stroke);
    }
    return drawing;
}

// A page of Side points with `drawing` on it, drawn as the PDF documents draw: one unit to a
// point.
QByteArray pdfOf(const Drawing &drawing) {
    PdfPaintDevice device(QSizeF(Side, Side));
    {
        QPainter painter(&device);
        painter.scale(device.resolution() / 72.0, device.resolution() / 72.0);
        drawing.render(painter);
    }
    return device.takeResult();
}

// The page as pdftoppm paints it, in grey, `dpi` dots per inch.
QImage rasterized(const QByteArray &pdf, int dpi) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ink.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                    QStringLiteral("-singlefile"), file.fileName(), dir.filePath("page")});
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0) {
        return {};
    }
    return QImage(dir.filePath(QStringLiteral("page.pgm")));
}

} // namespace

// Printed writing stays paths (no picture of it), a few kilobytes for a page of dense stylus
// points, and on paper it covers what the screen shows.
TEST(DrawingPdf, InkIsCompactVectorPathsThatPrintAsTheScreenShows) {
    const Drawing drawing = handwriting();
    const QByteArray pdf = pdfOf(drawing);
    EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "the ink must not be a picture";
    EXPECT_LT(pdf.size(), 16 * 1024) << "three lines of writing: " << pdf.size();

    const int scale = 2;
    const QImage paper = rasterized(pdf, 72 * scale);
    ASSERT_FALSE(paper.isNull()) << "pdftoppm (poppler-utils) could not render the page";
    QImage screen(Side * scale, Side * scale, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        painter.scale(scale, scale);
        drawing.render(painter);
    }
    ASSERT_EQ(paper.size(), screen.size());
    int inked = 0, differing = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const int onScreen = qGray(screen.pixel(x, y)), onPaper = qGray(paper.pixel(x, y));
            inked += onScreen < 128;
            // Inked on one, clearly blank on the other (edges may differ by antialiasing).
            differing += (onScreen < 64 && onPaper > 192) || (onPaper < 64 && onScreen > 192);
        }
    }
    EXPECT_GT(inked, 2000);
    EXPECT_LT(differing, inked / 100) << differing << " of " << inked << " inked pixels";
}
