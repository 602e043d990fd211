/*
 * Decides how a brush fills a shape. Solid colours and opaque, pad-spread linear or radial
 * gradients in logical coordinates become a PDF fill colour or a shading pattern. Any other brush
 * is painted into an image instead. setFill writes the colour or pattern selection into the
 * content stream and returns false when the caller must fall back. pattern builds a type 2 pattern
 * whose shading function chains one linear piece per pair of adjacent stops. rasterizeFill paints
 * the path with QPainter at RasterDpi into a transparent picture and hands it to drawDeviceImage.
 */
#include "platform/pdf/PdfPaintEngine.h"

#include "platform/pdf/PdfOperands.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vendara {

namespace {

// The dots per inch at which fills that PDF cannot express are drawn as pictures.
constexpr qreal RasterDpi = 300;

void appendColorArray(QByteArray &out, const QColor &color) {
    out += '[';
    appendPdfColor(out, color.rgb());
    out += ']';
}

} // namespace

// Sets the fill for `brush`; false when PDF cannot show it as it is (the caller draws it as a
// picture).
bool PdfPaintEngine::setFill(const QBrush &brush) {
    if (brush.style() == Qt::SolidPattern) {
        setFillColor(brush.color());
        setAlphas(brush.color().alphaF(), m_pen.color().alphaF());
        return true;
    }
    const QGradient *gradient = brush.gradient();
    if (!gradient || gradient->spread() != QGradient::PadSpread ||
        gradient->coordinateMode() != QGradient::LogicalMode ||
        (gradient->type() != QGradient::LinearGradient &&
         gradient->type() != QGradient::RadialGradient)) {
        // Repeat and reflect spreads, object or stretch coordinate modes, conical gradients and
        // brushes without a gradient all fall back to a picture.
        return false;
    }
    for (const QGradientStop &stop : gradient->stops()) {
        // Any translucent stop falls back, because the pattern carries colour only and no soft
        // mask.
        if (stop.second.alpha() != 255) {
            return false;
        }
    }
    // The brush transform comes first, then the brush origin, then the world transform, so the
    // gradient's logical points end up in device space.
    const QTransform brushMatrix = brush.transform() *
                                   QTransform::fromTranslate(m_brushOrigin.x(), m_brushOrigin.y()) *
                                   m_transform;
    const int number = pattern(*gradient, brushMatrix);
    m_content += "/Pattern cs /P";
    appendPdfNumber(m_content, number);
    m_content += " scn\n";
    // Recording the pattern makes setFillColor write rg again, even when the colour matches the
    // last solid fill.
    m_emitted.fillPattern = number;
    // The stops are all opaque, so only painter opacity and the pen alpha reach the graphics
    // state.
    setAlphas(1, m_pen.color().alphaF());
    return true;
}

int PdfPaintEngine::pattern(const QGradient &gradient, const QTransform &brushMatrix) {
    QGradientStops stops = gradient.stops();
    // Qt holds the end colours before the first stop and after the last.
    if (stops.isEmpty()) {
        stops = {{0, Qt::black}, {1, Qt::black}};
    }
    // Example: stops at 0.2 and 0.8 become 0, 0.2, 0.8 and 1, with the end colours repeated, so
    // the function covers its whole domain.
    if (stops.first().first > 0) {
        stops.prepend({0, stops.first().second});
    }
    if (stops.last().first < 1) {
        stops.append({1, stops.last().second});
    }
    QByteArray function;
    const auto piece = [](const QColor &from, const QColor &to) {
        QByteArray out = "<< /FunctionType 2 /Domain [0 1] /C0 ";
        appendColorArray(out, from);
        out += " /C1 ";
        appendColorArray(out, to);
        out += " /N 1 >>";
        return out;
    };
    if (stops.size() == 2) {
        function = piece(stops[0].second, stops[1].second);
    } else {
        QByteArray functions, bounds, encode;
        // With n stops this gives n-1 pieces, n-2 inner bounds and one "0 1" encode pair per
        // piece; stops at 0, 0.5 and 1 give Bounds holding 0.5 and Encode [0 1 0 1].
        for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
            functions += piece(stops[i].second, stops[i + 1].second) + ' ';
            if (i > 0) {
                appendPdfNumber(bounds, stops[i].first, 6);
                bounds += ' ';
            }
            encode += "0 1 ";
        }
        function = "<< /FunctionType 3 /Domain [0 1] /Functions [" + functions + "] /Bounds [" +
                   bounds + "] /Encode [" + encode + "] >>";
    }
    QByteArray coords;
    const auto point = [&coords](const QPointF &p) {
        appendPdfNumber(coords, p.x(), 4);
        coords += ' ';
        appendPdfNumber(coords, p.y(), 4);
        coords += ' ';
    };
    int type = 2;
    if (gradient.type() == QGradient::LinearGradient) {
        const auto &linear = static_cast<const QLinearGradient &>(gradient);
        point(linear.start());
        point(linear.finalStop());
    } else {
        const auto &radial = static_cast<const QRadialGradient &>(gradient);
        type = 3;
        // Radial coords are the start circle (focal point and focal radius) followed by the end
        // circle (centre and radius).
        point(radial.focalPoint());
        appendPdfNumber(coords, radial.focalRadius(), 4);
        coords += ' ';
        point(radial.center());
        appendPdfNumber(coords, radial.radius(), 4);
    }
    const int object = m_file.reserve();
    QByteArray body = "<< /PatternType 2 /Matrix [";
    // A pattern ignores the content stream's current matrix, so the whole brush-to-device mapping,
    // followed by m_base, is baked into /Matrix.
    appendPdfMatrix(body, brushMatrix * m_base);
    body += "] /Shading << /ShadingType ";
    appendPdfNumber(body, type);
    // Extend true at both ends carries the end colours past the axis, as PadSpread does.
    body += " /ColorSpace /DeviceRGB /Coords [" + coords + "] /Function " + function +
            " /Extend [true true] >> >>";
    m_file.write(object, body);
    const int number = m_patternCount++;
    appendPdfResource(m_patternEntries, "P", number, object);
    return number;
}

void PdfPaintEngine::rasterizeFill(const QPainterPath &logical) {
    // The page in device units: m_pagePoints at 72 per inch scaled to m_resolution, so nothing off
    // the page is rasterized.
    const QRectF page(QPointF(0, 0), m_pagePoints * (m_resolution / 72.0));
    const QRectF bounds = m_transform.map(logical).boundingRect().intersected(page);
    if (bounds.isEmpty()) {
        return;
    }
    // Example: at m_resolution 96, toPixels is 3.125, and bounds 10 units wide need ceil(31.25) =
    // 32 pixels; each side is at least 1.
    const qreal toPixels = RasterDpi / m_resolution;
    const QSize size(std::max(1, int(std::ceil(bounds.width() * toPixels))),
                     std::max(1, int(std::ceil(bounds.height() * toPixels))));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(toPixels, toPixels);
        // Device-to-pixel scale first, then the bounds' corner moved to the origin, then the world
        // transform, so logical coordinates land inside the picture.
        painter.translate(-bounds.topLeft());
        painter.setTransform(m_transform, true);
        painter.setBrushOrigin(m_brushOrigin);
        painter.setOpacity(m_opacity);
        painter.fillPath(logical, m_brush);
    }
    const qreal opacity = m_opacity;
    // The QPainter has already applied the opacity; setting it to 1 keeps setAlphas from applying
    // it again, and the old value is restored afterward.
    m_opacity = 1; // already in the picture
    // Key 0, so each rasterized fill becomes a new image object.
    drawDeviceImage(
        QTransform(bounds.width(), 0, 0, -bounds.height(), bounds.left(), bounds.bottom()), picture,
        0);
    m_opacity = opacity;
}

} // namespace vendara
