// Our PDF writer against Qt's raster painter and against poppler's and qpdf's reading of it.

#include "platform/pdf/PdfPaintDevice.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vendara;

namespace {

constexpr QSizeF Page(240, 180); // points
constexpr int Resolution = 1200; // as the documents use it: one painter unit to a point

struct ToolRun {
    int exitCode = -1;
    QString output;
};

ToolRun run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// `pages` drawn one after another on pages of Page points.
QByteArray pdfOf(const std::vector<std::function<void(QPainter &)>> &pages) {
    PdfPaintDevice device(Page, Resolution);
    {
        QPainter painter(&device);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                device.newPage();
            }
            painter.save();
            painter.scale(Resolution / 72.0, Resolution / 72.0);
            pages[i](painter);
            painter.restore();
        }
    }
    return device.takeResult();
}

class PdfOnDisk {
public:
    explicit PdfOnDisk(const QByteArray &pdf)
        : m_path(m_dir.filePath(QStringLiteral("page.pdf"))) {
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write(pdf);
    }
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QImage rasterized(const PdfOnDisk &pdf, int dpi) {
    const QString stem = QDir(pdf.dir()).filePath(QStringLiteral("page"));
    const ToolRun ppm =
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-singlefile"), pdf.path(), stem});
    if (ppm.exitCode != 0) {
        return {};
    }
    return QImage(stem + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB32);
}

QImage painted(const std::function<void(QPainter &)> &scene, int dpi) {
    QImage image((Page * dpi / 72).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(dpi / 72.0, dpi / 72.0);
    scene(painter);
    return image;
}

QImage checker() {
    QImage image(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, (x + y) % 2 ? qRgba(200, 20, 20, 255) : qRgba(20, 20, 200, 90));
        }
    }
    return image;
}

struct Scene {
    const char *name;
    std::function<void(QPainter &)> paint;
};

const Scene Scenes[] = {
    {"fills and strokes",
     [](QPainter &p) {
         p.setPen(QPen(Qt::darkGreen, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.setBrush(QColor(250, 200, 0));
         p.drawRect(QRectF(10, 10, 60, 40));
         p.setPen(QPen(Qt::blue, 4, Qt::DashLine, Qt::FlatCap));
         p.drawLine(QPointF(90, 20), QPointF(220, 20));
         p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
         p.setBrush(Qt::NoBrush);
         const QPointF zigzag[] = {{90, 60}, {120, 40}, {150, 60}, {180, 40}};
         p.drawPolyline(zigzag, 4);
         QPainterPath ring;
         ring.addEllipse(QPointF(60, 120), 40, 40);
         ring.addEllipse(QPointF(60, 120), 20, 20);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::magenta);
         p.drawPath(ring); // odd-even: a hole
         QPainterPath star;
         star.setFillRule(Qt::WindingFill);
         star.moveTo(170, 80);
         for (int i = 1; i < 5; ++i) {
             const qreal a = i * 4 * M_PI / 5;
             star.lineTo(170 + 40 * std::sin(a), 120 - 40 * std::cos(a));
         }
         star.closeSubpath();
         p.drawPath(star); // winding: no hole
     }},
    {"transforms",
     [](QPainter &p) {
         p.translate(120, 90);
         p.rotate(30);
         p.setPen(QPen(Qt::black, 4));
         p.setBrush(QColor(0, 160, 160));
         p.drawRect(QRectF(-50, -20, 100, 40));
         p.rotate(-30);
         p.translate(-120, -90);
         // A stretched pen is wider one way than the other.
         p.translate(20, 130);
         p.scale(4, 1);
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(Qt::red, 3));
         p.drawEllipse(QRectF(0, 0, 40, 30));
     }},
    {"clips",
     [](QPainter &p) {
         p.setClipRect(QRectF(20, 20, 120, 100));
         p.fillRect(QRectF(0, 0, 240, 180), QColor(30, 90, 200));
         p.save();
         QPainterPath circle;
         circle.addEllipse(QPointF(140, 120), 50, 50);
         p.setClipPath(circle, Qt::IntersectClip);
         p.fillRect(QRectF(0, 0, 240, 180), QColor(240, 120, 0));
         p.restore();
         // Back to the rectangle alone.
         p.fillRect(QRectF(100, 10, 20, 160), Qt::black);
         p.setClipping(false);
         p.fillRect(QRectF(200, 10, 20, 160), Qt::darkGreen);
     }},
    {"gradients",
     [](QPainter &p) {
         QLinearGradient linear(QPointF(10, 0), QPointF(110, 0));
         linear.setColorAt(0, Qt::red);
         linear.setColorAt(0.5, Qt::yellow);
         linear.setColorAt(1, Qt::blue);
         p.fillRect(QRectF(10, 10, 100, 60), linear);
         QRadialGradient radial(QPointF(170, 40), 40, QPointF(160, 30));
         radial.setColorAt(0, Qt::white);
         radial.setColorAt(1, Qt::darkBlue);
         p.setPen(Qt::NoPen);
         p.setBrush(radial);
         p.drawEllipse(QPointF(170, 40), 40, 40);
         // Relative to the shape, as pictures made in drawing programs give them.
         QLinearGradient relative(QPointF(0, 0), QPointF(1, 1));
         relative.setCoordinateMode(QGradient::ObjectBoundingMode);
         relative.setColorAt(0, QColor(25, 179, 176));
         relative.setColorAt(1, QColor(10, 95, 120));
         p.setBrush(relative);
         p.drawRoundedRect(QRectF(20, 100, 60, 60), 15, 15);
         QConicalGradient conical(QPointF(130, 130), 0);
         conical.setColorAt(0, Qt::green);
         conical.setColorAt(1, Qt::black);
         p.setBrush(conical);
         p.drawRect(QRectF(100, 100, 60, 60));
         QLinearGradient fading(QPointF(180, 0), QPointF(230, 0));
         fading.setColorAt(0, QColor(0, 0, 0, 255));
         fading.setColorAt(1, QColor(0, 0, 0, 0));
         p.setBrush(fading);
         p.drawRect(QRectF(180, 100, 50, 60));
     }},
    {"opacity",
     [](QPainter &p) {
         p.fillRect(QRectF(10, 10, 120, 120), Qt::black);
         p.fillRect(QRectF(60, 60, 120, 100), QColor(255, 0, 0, 128));
         p.setOpacity(0.3);
         p.setPen(QPen(Qt::blue, 10));
         p.drawLine(QPointF(20, 170), QPointF(220, 20));
     }},
    {"pictures",
     [](QPainter &p) {
         const QImage image = checker();
         p.fillRect(QRectF(0, 0, 240, 90), Qt::black);
         p.drawImage(QRectF(10, 10, 80, 60), image);
         // Only the right half, stretched over the target.
         p.drawImage(QRectF(100, 10, 80, 60), image, QRectF(4, 0, 4, 6));
         p.drawPixmap(QRectF(10, 100, 40, 30), QPixmap::fromImage(image), QRectF(0, 0, 8, 6));
         p.drawTiledPixmap(QRectF(60, 100, 170, 70), QPixmap::fromImage(image.scaled(32, 24)));
     }},
    {"text",
     [](QPainter &p) {
         QFont font(QStringLiteral("DejaVu Sans"));
         font.setPixelSize(22);
         p.setFont(font);
         p.setPen(Qt::darkBlue);
         p.drawText(QPointF(10, 40), QStringLiteral("Ärzte office"));
         font.setBold(true);
         p.setFont(font);
         p.setPen(QColor(150, 0, 0));
         p.drawText(QRectF(10, 50, 220, 40), Qt::AlignRight, QStringLiteral("Große Wörter"));
         p.translate(60, 170);
         p.rotate(-20);
         font.setBold(false);
         font.setPixelSize(30);
         p.setFont(font);
         p.drawText(QPointF(0, 0), QStringLiteral("turned"));
     }},
};

void PrintTo(const Scene &scene, std::ostream *out) {
    *out << scene.name;
}

class PdfPaintEngineScene : public testing::TestWithParam<Scene> {};

} // namespace

// Each scene, read back by poppler, covers what Qt's own painter puts on an image: a wrong
// matrix, clip, colour, fill rule or image row order moves whole areas of colour.
TEST_P(PdfPaintEngineScene, PrintsAsQtPaintsIt) {
    const Scene &scene = GetParam();
    const PdfOnDisk pdf(pdfOf({scene.paint}));
    constexpr int Dpi = 144;
    const QImage paper = rasterized(pdf, Dpi);
    ASSERT_FALSE(paper.isNull()) << "pdftoppm (poppler-utils) could not read the file";
    const QImage screen = painted(scene.paint, Dpi);
    ASSERT_EQ(paper.size(), screen.size());
    // Compared in blocks of 4 by 4 pixels: antialiasing and glyph hinting move edges by a
    // pixel, a fault moves or recolours whole areas.
    constexpr int Block = 4;
    const auto mean = [](const QImage &image, int bx, int by) {
        int r = 0, g = 0, b = 0;
        for (int y = by * Block; y < (by + 1) * Block; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = bx * Block; x < (bx + 1) * Block; ++x) {
                r += qRed(line[x]);
                g += qGreen(line[x]);
                b += qBlue(line[x]);
            }
        }
        constexpr int n = Block * Block;
        return qRgb(r / n, g / n, b / n);
    };
    int painted = 0, differing = 0;
    for (int by = 0; by < screen.height() / Block; ++by) {
        for (int bx = 0; bx < screen.width() / Block; ++bx) {
            const QRgb a = mean(screen, bx, by), b = mean(paper, bx, by);
            painted += a != qRgb(255, 255, 255);
            const int distance =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
            differing += distance > 96;
        }
    }
    EXPECT_GT(painted, 100);
    EXPECT_LT(differing, painted / 40) << differing << " of " << painted << " painted blocks";
}

INSTANTIATE_TEST_SUITE_P(All, PdfPaintEngineScene, testing::ValuesIn(Scenes),
                         [](const testing::TestParamInfo<Scene> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

// The file is sound for a strict reader, its text copies out as it was drawn, and each font
// is embedded as a subset with a map back to the text.
TEST(PdfPaintEngine, FileIsSoundAndItsTextAndFontsReadBack) {
    const QStringList lines = {QStringLiteral("Page one: Ärzte ﬁnden Öl"),
                               QStringLiteral("Page two: Ελληνικά и русский"),
                               QStringLiteral("Page three: (brackets) \\ back")};
    std::vector<std::function<void(QPainter &)>> pages;
    for (const QString &line : lines) {
        pages.push_back([line](QPainter &p) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(9);
            p.setFont(font);
            p.drawText(QPointF(10, 30), line);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QPointF(10, 60), QStringLiteral("bold"));
        });
    }
    const PdfOnDisk pdf(pdfOf(pages));

    const ToolRun check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf.path()});
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.output);

    const ToolRun info = run(QStringLiteral("pdfinfo"), {pdf.path()});
    ASSERT_EQ(info.exitCode, 0) << qPrintable(info.output);
    EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    EXPECT_TRUE(info.output.contains(QStringLiteral("240 x 180 pts")));

    for (int page = 1; page <= 3; ++page) {
        const ToolRun text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                  QString::number(page), pdf.path(), QStringLiteral("-")});
        ASSERT_EQ(text.exitCode, 0);
        QString expected = lines[page - 1];
        // A ligature copies out as the letters it joins.
        expected.replace(QStringLiteral("ﬁ"), QStringLiteral("fi"));
        const QString read =
            text.output.simplified().replace(QStringLiteral("ﬁ"), QStringLiteral("fi"));
        EXPECT_TRUE(read.startsWith(expected)) << qPrintable(read);
        EXPECT_TRUE(read.endsWith(QStringLiteral("bold"))) << qPrintable(read);
    }

    const ToolRun fonts = run(QStringLiteral("pdffonts"), {pdf.path()});
    ASSERT_EQ(fonts.exitCode, 0);
    const QStringList rows = fonts.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 2) << qPrintable(fonts.output);
    for (const QString &row : rows) {
        // name, type "CID TrueType", encoding "Identity-H", emb sub uni all yes.
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral(
            "^[A-Z]{6}\\+DejaVuSans(-Bold)?\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes"))))
            << qPrintable(row);
    }
}

// A picture drawn twice is stored once; one with transparency carries its mask.
TEST(PdfPaintEngine, PicturesAreStoredOnceWithTheirTransparency) {
    const QImage image = checker();
    const PdfOnDisk pdf(pdfOf({[&](QPainter &p) {
        p.drawImage(QRectF(10, 10, 80, 60), image);
        p.drawImage(QRectF(100, 10, 80, 60), image);
    }}));
    const ToolRun list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf.path()});
    ASSERT_EQ(list.exitCode, 0);
    // One row per drawing: type, size, colours, and the object it draws.
    QStringList drawn;
    for (const QString &row : list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList cells = row.simplified().split(QLatin1Char(' '));
        ASSERT_GT(cells.size(), 10) << qPrintable(row);
        drawn << cells.mid(2, 4).join(QLatin1Char(' ')) + QStringLiteral(" #") + cells[10];
    }
    ASSERT_EQ(drawn.size(), 4) << qPrintable(list.output); // each drawing, and its mask
    EXPECT_EQ(drawn[0], drawn[2]);
    EXPECT_EQ(drawn[1], drawn[3]);
    EXPECT_TRUE(drawn[0].startsWith(QStringLiteral("image 8 6 rgb"))) << qPrintable(drawn[0]);
    EXPECT_TRUE(drawn[1].startsWith(QStringLiteral("smask 8 6 gray"))) << qPrintable(drawn[1]);
    const ToolRun check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf.path()});
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.output);
}
