#include "platform/pdf/PdfPaintEngine.h"

#include "platform/pdf/TrueTypeFont.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVarLengthArray>
#include <private/qfontengine_p.h>
#include <private/qtextengine_p.h>

#include <cmath>

namespace vendara {

namespace {

// Device coordinates to a tenth of a dot (1/12,000 inch): far below what paper shows.
constexpr int PointDecimals = 1;
// The dots per inch at which fills that PDF cannot express are drawn as pictures.
constexpr qreal RasterDpi = 300;

QPaintEngine::PaintEngineFeatures features() {
    // Not listed, QPainter draws it as a picture and hands that over: conical gradients,
    // patterns and textures, perspective, blend modes, brushes in pens.
    using E = QPaintEngine;
    return E::PrimitiveTransform | E::PatternTransform | E::PixmapTransform |
           E::LinearGradientFill | E::RadialGradientFill | E::AlphaBlend | E::PainterPaths |
           E::Antialiasing | E::ConstantOpacity | E::PaintOutsidePaintEvent;
}

int capOf(Qt::PenCapStyle cap) {
    return cap == Qt::RoundCap ? 1 : cap == Qt::SquareCap ? 2 : 0;
}

int joinOf(Qt::PenJoinStyle join) {
    return join == Qt::RoundJoin ? 1 : join == Qt::BevelJoin ? 2 : 0;
}

void appendColor(QByteArray &out, QRgb rgb) {
    appendPdfNumber(out, qRed(rgb) / 255.0);
    out += ' ';
    appendPdfNumber(out, qGreen(rgb) / 255.0);
    out += ' ';
    appendPdfNumber(out, qBlue(rgb) / 255.0);
}

void appendColorArray(QByteArray &out, const QColor &color) {
    out += '[';
    appendColor(out, color.rgb());
    out += ']';
}

void appendMatrix(QByteArray &out, const QTransform &m) {
    for (const qreal value : {m.m11(), m.m12(), m.m21(), m.m22()}) {
        appendPdfNumber(out, value, 6);
        out += ' ';
    }
    // The offsets are in device dots (or points for the page's own matrix).
    appendPdfNumber(out, m.dx(), PointDecimals + 1);
    out += ' ';
    appendPdfNumber(out, m.dy(), PointDecimals + 1);
    out += ' ';
}

void appendHexCode(QByteArray &out, quint16 code) {
    static const char Digits[] = "0123456789ABCDEF";
    out += Digits[code >> 12];
    out += Digits[(code >> 8) & 0xF];
    out += Digits[(code >> 4) & 0xF];
    out += Digits[code & 0xF];
}

} // namespace

PdfPaintEngine::PdfPaintEngine(const QSizeF &pagePoints, int resolution)
    : QPaintEngine(features())
    , m_pagePoints(pagePoints)
    , m_resolution(resolution) {
    const qreal toPoints = 72.0 / resolution;
    m_base = QTransform(toPoints, 0, 0, -toPoints, 0, pagePoints.height());
}

bool PdfPaintEngine::begin(QPaintDevice *) {
    // One file per device: its objects are numbered from the first page on.
    if (m_catalog != 0) {
        qWarning("PdfPaintEngine: a PDF device is painted once");
        return false;
    }
    m_catalog = m_file.reserve();
    m_pagesTree = m_file.reserve();
    m_resources = m_file.reserve();
    startPage();
    return true;
}

void PdfPaintEngine::startPage() {
    m_content.clear();
    m_content.reserve(32 * 1024);
    m_emitted = Emitted();
    m_saved.clear();
    m_clipOpen = false;
    m_clipDirty = true;
    appendMatrix(m_content, m_base);
    m_content += "cm\n";
}

void PdfPaintEngine::finishPage() {
    if (m_clipOpen) {
        pop();
        m_clipOpen = false;
    }
    const int contents = m_file.reserve();
    m_file.writeStream(contents, QByteArray(), m_content);
    const int page = m_file.reserve();
    QByteArray body = "<< /Type /Page /Parent ";
    appendPdfNumber(body, m_pagesTree);
    body += " 0 R /MediaBox [0 0 ";
    appendPdfNumber(body, m_pagePoints.width());
    body += ' ';
    appendPdfNumber(body, m_pagePoints.height());
    body += "] /Resources ";
    appendPdfNumber(body, m_resources);
    body += " 0 R /Contents ";
    appendPdfNumber(body, contents);
    body += " 0 R >>";
    m_file.write(page, body);
    m_pages.push_back(page);
}

void PdfPaintEngine::newPage() {
    finishPage();
    startPage();
}

bool PdfPaintEngine::end() {
    finishPage();
    const QByteArray fonts = m_fonts.write(m_file);
    QByteArray resources = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    const auto entries = [&resources](const char *name, const QByteArray &list) {
        if (!list.isEmpty()) {
            resources += " /";
            resources += name;
            resources += " << ";
            resources += list;
            resources += ">>";
        }
    };
    entries("Font", fonts);
    entries("ExtGState", m_gsEntries);
    entries("Pattern", m_patternEntries);
    entries("XObject", m_imageEntries);
    resources += " >>";
    m_file.write(m_resources, resources);

    QByteArray pages = "<< /Type /Pages /Kids [";
    for (const int page : m_pages) {
        appendPdfNumber(pages, page);
        pages += " 0 R ";
    }
    pages += "] /Count ";
    appendPdfNumber(pages, double(m_pages.size()));
    pages += " >>";
    m_file.write(m_pagesTree, pages);
    QByteArray catalog = "<< /Type /Catalog /Pages ";
    appendPdfNumber(catalog, m_pagesTree);
    catalog += " 0 R >>";
    m_file.write(m_catalog, catalog);
    m_result = m_file.finish(m_catalog);
    return true;
}

void PdfPaintEngine::updateState(const QPaintEngineState &state) {
    const DirtyFlags flags = state.state();
    // The clip comes in the coordinates of the transform that comes with it.
    if (flags & DirtyTransform) {
        m_transform = state.transform();
    }
    if (flags & DirtyPen) {
        m_pen = state.pen();
    }
    if (flags & DirtyBrush) {
        m_brush = state.brush();
    }
    if (flags & DirtyBrushOrigin) {
        m_brushOrigin = state.brushOrigin();
    }
    if (flags & DirtyOpacity) {
        m_opacity = state.opacity();
    }
    if (flags & DirtyClipPath) {
        applyClip(m_transform.map(state.clipPath()), state.clipOperation());
    }
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        applyClip(m_transform.map(path), state.clipOperation());
    }
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = state.isClipEnabled();
        m_clipDirty = true;
    }
}

void PdfPaintEngine::applyClip(const QPainterPath &devicePath, Qt::ClipOperation operation) {
    if (operation == Qt::NoClip) {
        m_clips.clear();
        m_clipEnabled = false;
    } else {
        if (operation == Qt::ReplaceClip) {
            m_clips.clear();
        }
        m_clips.push_back(devicePath);
        m_clipEnabled = true;
    }
    m_clipDirty = true;
}

void PdfPaintEngine::push() {
    m_content += "q\n";
    m_saved.push_back(m_emitted);
}

void PdfPaintEngine::pop() {
    m_content += "Q\n";
    m_emitted = m_saved.back();
    m_saved.pop_back();
}

void PdfPaintEngine::syncClip() {
    if (!m_clipDirty) {
        return;
    }
    m_clipDirty = false;
    if (m_clipOpen) {
        pop();
        m_clipOpen = false;
    }
    if (!m_clipEnabled || m_clips.empty()) {
        return;
    }
    push();
    m_clipOpen = true;
    // Each clip narrows the one before: PDF intersects them as they come.
    for (const QPainterPath &clip : m_clips) {
        if (clip.isEmpty()) {
            m_content += "0 0 m h W n\n";
            continue;
        }
        appendPath(clip, QTransform());
        m_content += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }
}

bool PdfPaintEngine::isSimilarity() const {
    const QTransform &m = m_transform;
    if (m.type() == QTransform::TxNone || m.type() == QTransform::TxTranslate) {
        return true;
    }
    const qreal a = m.m11() * m.m11() + m.m12() * m.m12();
    const qreal b = m.m21() * m.m21() + m.m22() * m.m22();
    const qreal cross = m.m11() * m.m21() + m.m12() * m.m22();
    return std::abs(a - b) <= 1e-9 * std::max(a, b) && std::abs(cross) <= 1e-9 * std::max(a, b);
}

qreal PdfPaintEngine::scale() const {
    return std::sqrt(
        std::abs(m_transform.m11() * m_transform.m22() - m_transform.m12() * m_transform.m21()));
}

void PdfPaintEngine::appendPoint(const QPointF &point) {
    appendPdfNumber(m_content, point.x(), PointDecimals);
    m_content += ' ';
    appendPdfNumber(m_content, point.y(), PointDecimals);
    m_content += ' ';
}

void PdfPaintEngine::appendPath(const QPainterPath &path, const QTransform &matrix) {
    const bool identity = matrix.isIdentity();
    const auto map = [&](const QPainterPath::Element &e) {
        return identity ? QPointF(e.x, e.y) : matrix.map(QPointF(e.x, e.y));
    };
    int start = -1;
    const int count = path.elementCount();
    // A subpath that comes back to where it started is closed, so that its corner joins.
    const auto closeIfBack = [&](int last) {
        if (start >= 0 && last > start) {
            const QPainterPath::Element &a = path.elementAt(start);
            const QPainterPath::Element &b = path.elementAt(last);
            if (a.x == b.x && a.y == b.y) {
                m_content += "h\n";
            }
        }
    };
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeIfBack(i - 1);
            start = i;
            appendPoint(map(e));
            m_content += "m\n";
            break;
        case QPainterPath::LineToElement:
            appendPoint(map(e));
            m_content += "l\n";
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < count) {
                appendPoint(map(e));
                appendPoint(map(path.elementAt(i + 1)));
                appendPoint(map(path.elementAt(i + 2)));
                m_content += "c\n";
            }
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    closeIfBack(count - 1);
}

void PdfPaintEngine::emitMatrix(const QTransform &matrix) {
    appendMatrix(m_content, matrix);
    m_content += "cm\n";
}

void PdfPaintEngine::setAlphas(qreal fill, qreal stroke) {
    const int f = qBound(0, qRound(fill * m_opacity * 255), 255);
    const int s = qBound(0, qRound(stroke * m_opacity * 255), 255);
    const int key = f << 8 | s;
    if (key == m_emitted.alphas) {
        return;
    }
    int number = m_gsByAlphas.value(key, -1);
    if (number < 0) {
        number = int(m_gsByAlphas.size());
        m_gsByAlphas.insert(key, number);
        m_gsEntries += "/GS";
        appendPdfNumber(m_gsEntries, number);
        m_gsEntries += " << /Type /ExtGState /ca ";
        appendPdfNumber(m_gsEntries, f / 255.0);
        m_gsEntries += " /CA ";
        appendPdfNumber(m_gsEntries, s / 255.0);
        m_gsEntries += " >> ";
    }
    m_content += "/GS";
    appendPdfNumber(m_content, number);
    m_content += " gs\n";
    m_emitted.alphas = key;
}

void PdfPaintEngine::setFillColor(const QColor &color) {
    const QRgb rgb = color.rgb() | 0xFF000000;
    if (m_emitted.fillPattern >= 0 || m_emitted.fill != rgb) {
        appendColor(m_content, rgb);
        m_content += " rg\n";
        m_emitted.fill = rgb;
        m_emitted.fillPattern = -1;
    }
}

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
        return false;
    }
    for (const QGradientStop &stop : gradient->stops()) {
        if (stop.second.alpha() != 255) {
            return false;
        }
    }
    const QTransform brushMatrix = brush.transform() *
                                   QTransform::fromTranslate(m_brushOrigin.x(), m_brushOrigin.y()) *
                                   m_transform;
    const int number = pattern(*gradient, brushMatrix);
    m_content += "/Pattern cs /P";
    appendPdfNumber(m_content, number);
    m_content += " scn\n";
    m_emitted.fillPattern = number;
    setAlphas(1, m_pen.color().alphaF());
    return true;
}

int PdfPaintEngine::pattern(const QGradient &gradient, const QTransform &brushMatrix) {
    QGradientStops stops = gradient.stops();
    // Qt holds the end colours before the first stop and after the last.
    if (stops.isEmpty()) {
        stops = {{0, Qt::black}, {1, Qt::black}};
    }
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
        point(radial.focalPoint());
        appendPdfNumber(coords, radial.focalRadius(), 4);
        coords += ' ';
        point(radial.center());
        appendPdfNumber(coords, radial.radius(), 4);
    }
    const int object = m_file.reserve();
    QByteArray body = "<< /PatternType 2 /Matrix [";
    appendMatrix(body, brushMatrix * m_base);
    body += "] /Shading << /ShadingType ";
    appendPdfNumber(body, type);
    body += " /ColorSpace /DeviceRGB /Coords [" + coords + "] /Function " + function +
            " /Extend [true true] >> >>";
    m_file.write(object, body);
    const int number = m_patternCount++;
    appendPdfResource(m_patternEntries, "P", number, object);
    return number;
}

void PdfPaintEngine::setStroke(qreal widthScale) {
    const QColor color = m_pen.color();
    const QRgb rgb = color.rgb() | 0xFF000000;
    if (m_emitted.stroke != rgb) {
        appendColor(m_content, rgb);
        m_content += " RG\n";
        m_emitted.stroke = rgb;
    }
    setAlphas(m_brush.style() == Qt::SolidPattern ? m_brush.color().alphaF() : 1, color.alphaF());
    const qreal width = m_pen.widthF() * widthScale;
    if (width != m_emitted.lineWidth) {
        appendPdfNumber(m_content, width, 4);
        m_content += " w\n";
        m_emitted.lineWidth = width;
    }
    const int cap = capOf(m_pen.capStyle());
    if (cap != m_emitted.cap) {
        appendPdfNumber(m_content, cap);
        m_content += " J\n";
        m_emitted.cap = cap;
    }
    const int join = joinOf(m_pen.joinStyle());
    if (join != m_emitted.join) {
        appendPdfNumber(m_content, join);
        m_content += " j\n";
        m_emitted.join = join;
    }
    // Qt's limit counts half widths from the join, PDF's whole widths along the miter.
    if (join == 0 && m_pen.miterLimit() * 2 != m_emitted.miter) {
        appendPdfNumber(m_content, m_pen.miterLimit() * 2);
        m_content += " M\n";
        m_emitted.miter = m_pen.miterLimit() * 2;
    }
    QByteArray dash = "[";
    if (m_pen.style() != Qt::SolidLine) {
        // Dashes are in pen widths; a hairline's in dots.
        const qreal unit = (m_pen.widthF() > 0 ? m_pen.widthF() : 1) * widthScale;
        for (const qreal length : m_pen.dashPattern()) {
            appendPdfNumber(dash, length * unit, 3);
            dash += ' ';
        }
        dash += "] ";
        appendPdfNumber(dash, m_pen.dashOffset() * unit, 3);
    } else {
        dash += "] 0";
    }
    if (dash != m_emitted.dash) {
        m_content += dash;
        m_content += " d\n";
        m_emitted.dash = dash;
    }
}

void PdfPaintEngine::paintOp(Paint paint, bool oddEven) {
    switch (paint) {
    case Paint::Fill:
        m_content += oddEven ? "f*\n" : "f\n";
        break;
    case Paint::Stroke:
        m_content += "S\n";
        break;
    case Paint::FillAndStroke:
        m_content += oddEven ? "B*\n" : "B\n";
        break;
    }
}

// Fills and strokes `logical` with the painter's brush and pen; `fillable` false for lines.
void PdfPaintEngine::paint(const QPainterPath &logical, bool fillable) {
    bool fill = fillable && m_brush.style() != Qt::NoBrush;
    const bool stroke = m_pen.style() != Qt::NoPen;
    if (!fill && !stroke) {
        return;
    }
    syncClip();
    if (fill && !setFill(m_brush)) {
        rasterizeFill(logical);
        fill = false;
        if (!stroke) {
            return;
        }
    }
    const bool oddEven = logical.fillRule() == Qt::OddEvenFill;
    if (stroke && !isSimilarity()) {
        // Stretched or sheared, the pen is too: stroke in the painter's own coordinates.
        if (fill) {
            appendPath(logical, m_transform);
            paintOp(Paint::Fill, oddEven);
        }
        push();
        emitMatrix(m_transform);
        setStroke(1);
        appendPath(logical, QTransform());
        paintOp(Paint::Stroke, oddEven);
        pop();
        return;
    }
    if (stroke) {
        setStroke(scale());
    }
    appendPath(logical, m_transform);
    paintOp(fill && stroke ? Paint::FillAndStroke : fill ? Paint::Fill : Paint::Stroke, oddEven);
}

void PdfPaintEngine::drawPath(const QPainterPath &path) {
    paint(path, true);
}

void PdfPaintEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) {
    if (count < 1) {
        return;
    }
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i) {
        path.lineTo(points[i]);
    }
    if (mode != PolylineMode) {
        path.closeSubpath();
    }
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    paint(path, mode != PolylineMode);
}

void PdfPaintEngine::drawRects(const QRectF *rects, int count) {
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        path.addRect(rects[i]);
    }
    paint(path, true);
}

void PdfPaintEngine::drawLines(const QLineF *lines, int count) {
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        path.moveTo(lines[i].p1());
        path.lineTo(lines[i].p2());
    }
    paint(path, false);
}

void PdfPaintEngine::rasterizeFill(const QPainterPath &logical) {
    const QRectF page(QPointF(0, 0), m_pagePoints * (m_resolution / 72.0));
    const QRectF bounds = m_transform.map(logical).boundingRect().intersected(page);
    if (bounds.isEmpty()) {
        return;
    }
    const qreal toPixels = RasterDpi / m_resolution;
    const QSize size(std::max(1, int(std::ceil(bounds.width() * toPixels))),
                     std::max(1, int(std::ceil(bounds.height() * toPixels))));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(toPixels, toPixels);
        painter.translate(-bounds.topLeft());
        painter.setTransform(m_transform, true);
        painter.setBrushOrigin(m_brushOrigin);
        painter.setOpacity(m_opacity);
        painter.fillPath(logical, m_brush);
    }
    const qreal opacity = m_opacity;
    m_opacity = 1; // already in the picture
    drawDeviceImage(
        QTransform(bounds.width(), 0, 0, -bounds.height(), bounds.left(), bounds.bottom()), picture,
        0);
    m_opacity = opacity;
}

void PdfPaintEngine::drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) {
    if (pixmap.depth() == 1) {
        // A bitmap paints its set bits in the pen's colour.
        QImage bits = pixmap.toImage().convertToFormat(QImage::Format_Mono);
        bits.setColorTable({qRgba(0, 0, 0, 0), m_pen.color().rgba()});
        drawImage(target, bits.convertToFormat(QImage::Format_ARGB32), source);
        return;
    }
    drawImage(target, pixmap.toImage(), source);
}

void PdfPaintEngine::drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                               Qt::ImageConversionFlags) {
    if (image.isNull() || target.isEmpty()) {
        return;
    }
    syncClip();
    const QRect whole = image.rect();
    const QRect part = source.toAlignedRect().intersected(whole);
    if (part.isEmpty()) {
        return;
    }
    const bool isWhole = part == whole;
    // The source rectangle's edges may fall inside pixels: stretch the kept pixels so that
    // the asked part covers the target.
    const qreal sx = target.width() / source.width();
    const qreal sy = target.height() / source.height();
    const QRectF covered(target.left() + (part.left() - source.left()) * sx,
                         target.top() + (part.top() - source.top()) * sy, part.width() * sx,
                         part.height() * sy);
    const QTransform unit(covered.width(), 0, 0, -covered.height(), covered.left(),
                          covered.bottom());
    drawDeviceImage(unit * m_transform, isWhole ? image : image.copy(part),
                    isWhole ? image.cacheKey() : 0);
}

void PdfPaintEngine::drawTiledPixmap(const QRectF &target, const QPixmap &pixmap,
                                     const QPointF &offset) {
    if (pixmap.isNull() || target.isEmpty()) {
        return;
    }
    syncClip();
    push();
    QPainterPath area;
    area.addRect(target);
    appendPath(area, m_transform);
    m_content += "W n\n";
    const QImage image = pixmap.toImage();
    const qreal w = pixmap.width(), h = pixmap.height();
    // The tile that covers the target's corner, also for offsets below zero.
    const qreal left = target.left() - std::fmod(std::fmod(offset.x(), w) + w, w);
    const qreal top = target.top() - std::fmod(std::fmod(offset.y(), h) + h, h);
    for (qreal y = top; y < target.bottom(); y += h) {
        for (qreal x = left; x < target.right(); x += w) {
            drawDeviceImage(QTransform(w, 0, 0, -h, x, y + h) * m_transform, image,
                            image.cacheKey());
        }
    }
    pop();
}

void PdfPaintEngine::drawDeviceImage(const QTransform &unitToDevice, const QImage &image,
                                     qint64 key) {
    int number = key ? m_imagesByKey.value(key, -1) : -1;
    if (number < 0) {
        number = imageObject(image);
        if (key) {
            m_imagesByKey.insert(key, number);
        }
    }
    setAlphas(1, m_pen.color().alphaF());
    push();
    emitMatrix(unitToDevice);
    m_content += "/Im";
    appendPdfNumber(m_content, number);
    m_content += " Do\n";
    pop();
}

int PdfPaintEngine::imageObject(const QImage &source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    QByteArray colors(qsizetype(width) * height * 3, Qt::Uninitialized);
    QByteArray alpha(qsizetype(width) * height, Qt::Uninitialized);
    bool opaque = true;
    char *c = colors.data();
    char *a = alpha.data();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            *c++ = char(qRed(pixel));
            *c++ = char(qGreen(pixel));
            *c++ = char(qBlue(pixel));
            *a++ = char(qAlpha(pixel));
            opaque = opaque && qAlpha(pixel) == 255;
        }
    }
    QByteArray size = " /Width ";
    appendPdfNumber(size, width);
    size += " /Height ";
    appendPdfNumber(size, height);
    size += " /BitsPerComponent 8";
    int mask = 0;
    if (!opaque) {
        mask = m_file.reserve();
        m_file.writeStream(mask, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size,
                           alpha);
    }
    const int object = m_file.reserve();
    QByteArray dictionary = "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size;
    if (mask) {
        dictionary += " /SMask ";
        appendPdfNumber(dictionary, mask);
        dictionary += " 0 R";
    }
    m_file.writeStream(object, dictionary, colors);
    const int number = m_imageCount++;
    appendPdfResource(m_imageEntries, "Im", number, object);
    return number;
}

void PdfPaintEngine::drawTextItem(const QPointF &origin, const QTextItem &item) {
    const auto &ti = static_cast<const QTextItemInt &>(item);
    QFontEngine *engine = ti.fontEngine;
    if (!engine || ti.glyphs.numGlyphs == 0 || m_pen.style() == Qt::NoPen) {
        return;
    }
    const QFontEngine::FaceId face = engine->faceId();
    // Fonts whose licence forbids embedding, or that only allow bitmaps, stay outlines.
    const bool embeddable = !(engine->fsType & 0x0200) && engine->fsType != 0x0002;
    const auto key = qMakePair(face.filename, face.index);
    auto known = m_fontNumbers.constFind(key);
    if (known == m_fontNumbers.constEnd()) {
        std::shared_ptr<const TrueTypeFont> font;
        if (!face.filename.isEmpty()) {
            font = sharedTrueTypeFont(QFile::decodeName(face.filename), face.index);
        }
        known = m_fontNumbers.insert(key, font ? m_fonts.add(font) : -1);
    }
    const int fontNumber = *known;
    const qreal size = engine->fontDef.pixelSize;
    if (fontNumber < 0 || !embeddable || size <= 0 || m_pen.brush().style() != Qt::SolidPattern) {
        QPaintEngine::drawTextItem(origin, item);
        return;
    }

    // The text each glyph stands for: the characters of the cluster it starts.
    const int glyphCount = ti.glyphs.numGlyphs;
    if (ti.chars && ti.logClusters && ti.num_chars > 0) {
        int base = ti.logClusters[0];
        for (int c = 1; c < ti.num_chars; ++c) {
            base = std::min<int>(base, ti.logClusters[c]);
        }
        for (int c = 0; c < ti.num_chars;) {
            const int cluster = ti.logClusters[c];
            int end = c + 1;
            while (end < ti.num_chars && ti.logClusters[end] == cluster) {
                ++end;
            }
            const int g = cluster - base;
            if (g >= 0 && g < glyphCount) {
                m_fonts.code(fontNumber, ti.glyphs.glyphs[g], QStringView(ti.chars + c, end - c));
            }
            c = end;
        }
    }

    QVarLengthArray<glyph_t> glyphs;
    QVarLengthArray<QFixedPoint> positions;
    engine->getGlyphPositions(ti.glyphs, QTransform::fromTranslate(origin.x(), origin.y()),
                              ti.flags, glyphs, positions);
    if (glyphs.isEmpty()) {
        return;
    }
    syncClip();
    setFillColor(m_pen.color());
    setAlphas(m_pen.color().alphaF(), m_pen.color().alphaF());
    const int synthesized = engine->synthesized();
    const qreal stretch =
        synthesized & QFontEngine::SynthesizedStretch ? engine->fontDef.stretch / 100.0 : 1.0;
    const qreal slant = synthesized & QFontEngine::SynthesizedItalic ? 0.3 : 0;

    m_content += "BT\n/F";
    appendPdfNumber(m_content, fontNumber);
    m_content += ' ';
    appendPdfNumber(m_content, size, 4);
    m_content += " Tf\n";
    if (synthesized & QFontEngine::SynthesizedBold) {
        // Emboldened by outlining the glyphs in their own colour.
        const QRgb rgb = m_pen.color().rgb() | 0xFF000000;
        if (m_emitted.stroke != rgb) {
            appendColor(m_content, rgb);
            m_content += " RG\n";
            m_emitted.stroke = rgb;
        }
        const qreal width = engine->lineThickness().toReal() * 0.5 * scale();
        appendPdfNumber(m_content, width, 4);
        m_content += " w 2 Tr\n";
        m_emitted.lineWidth = width;
    }
    // Each run of glyphs on one baseline is one TJ at Qt's positions. Qt's advances are
    // rounded to its fixed point, the font's are not: the small differences are let add up to
    // a thousandth of the size before one gap puts the glyph back.
    bool open = false;
    qreal lastY = 0;
    qreal shown = 0; // where the reader will put the next glyph, in thousandths of the size
    const qreal em = size * stretch;
    qreal startX = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const qreal x = positions[i].x.toReal();
        const qreal y = positions[i].y.toReal();
        const quint16 code = m_fonts.code(fontNumber, glyphs[i], {});
        if (!open || y != lastY) {
            if (open) {
                m_content += "] TJ\n";
            }
            appendMatrix(m_content, QTransform(stretch, 0, slant, -1, x, y) * m_transform);
            m_content += "Tm [";
            open = true;
            startX = x;
            shown = 0;
        } else {
            const qreal drift = shown - (x - startX) * 1000 / em;
            if (std::abs(drift) >= 1) {
                const qreal gap = std::round(drift * 10) / 10;
                appendPdfNumber(m_content, gap, 1);
                shown -= gap;
            }
        }
        m_content += '<';
        appendHexCode(m_content, code);
        m_content += '>';
        lastY = y;
        shown += m_fonts.width(fontNumber, code);
    }
    m_content += "] TJ\n";
    if (synthesized & QFontEngine::SynthesizedBold) {
        m_content += "0 Tr\n";
    }
    m_content += "ET\n";
}

} // namespace vendara
