/*
 * Turns QPainter's calls into PDF content-stream operators, one stream per page, in device dots
 * that each page's base matrix maps to points with y up. begin reserves the catalog, page tree and
 * resources objects and opens the first page. newPage and end close a page by writing its content
 * stream and its page object. end then writes the fonts, one resources dictionary shared by every
 * page, the page tree and the catalog, and finishes the file. Drawing calls become QPainterPaths
 * that go through paint, which brings the clip up to date, sets the fill and stroke state, and
 * writes the path with its painting operator.
 */
#include "platform/pdf/PdfPaintEngine.h"

#include "platform/pdf/PdfOperands.h"

#include <algorithm>
#include <cmath>

namespace vendara {

namespace {

QPaintEngine::PaintEngineFeatures features() {
    // Not listed, QPainter draws it as a picture and hands that over: conical gradients,
    // patterns and textures, perspective, blend modes, brushes in pens.
    using E = QPaintEngine;
    return E::PrimitiveTransform | E::PatternTransform | E::PixmapTransform |
           E::LinearGradientFill | E::RadialGradientFill | E::AlphaBlend | E::PainterPaths |
           E::Antialiasing | E::ConstantOpacity | E::PaintOutsidePaintEvent;
}

} // namespace

PdfPaintEngine::PdfPaintEngine(const QSizeF &pagePoints, int resolution)
    : QPaintEngine(features())
    , m_pagePoints(pagePoints)
    , m_resolution(resolution) {
    // Maps dots to points with y flipped: at 1200 dpi one dot is 0.06 point, and device y 0 at the
    // page top maps to the page height.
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
    // Each page's stream starts from the PDF defaults. The record of what has been set and the
    // save stack are therefore reset, and the clip will be written again.
    m_emitted = Emitted();
    m_saved.clear();
    m_clipOpen = false;
    m_clipDirty = true;
    // The base matrix comes first, so everything after it in the stream is in device dots.
    appendPdfMatrix(m_content, m_base);
    m_content += "cm\n";
}

void PdfPaintEngine::finishPage() {
    // An open clip lives inside a save, and pop closes it here so that the stream's saves and
    // restores balance.
    if (m_clipOpen) {
        pop();
        m_clipOpen = false;
    }
    // The content stream is reserved before its page object, so a page's contents always has the
    // lower number.
    const int contents = m_file.reserve();
    m_file.writeStream(contents, QByteArray(), m_content);
    const int page = m_file.reserve();
    QByteArray body = "<< /Type /Page /Parent ";
    appendPdfNumber(body, m_pagesTree);
    body += " 0 R /MediaBox [0 0 ";
    appendPdfNumber(body, m_pagePoints.width());
    body += ' ';
    appendPdfNumber(body, m_pagePoints.height());
    // Every page points to the same resources object, which is written only in end.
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
    // Closes the last page; no new page is started after it.
    finishPage();
    const QByteArray fonts = m_fonts.write(m_file);
    QByteArray resources = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    // A sub-dictionary is added only when something was registered under it.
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

bool PdfPaintEngine::isSimilarity() const {
    const QTransform &m = m_transform;
    if (m.type() == QTransform::TxNone || m.type() == QTransform::TxTranslate) {
        return true;
    }
    // These are the squared lengths and the dot product of the matrix's two basis vectors. Equal
    // lengths and a zero product mean a rotation with uniform scale, possibly mirrored. For
    // example, scale 2 turned 90° gives (0, 2, -2, 0): a = b = 4 and cross = 0.
    const qreal a = m.m11() * m.m11() + m.m12() * m.m12();
    const qreal b = m.m21() * m.m21() + m.m22() * m.m22();
    const qreal cross = m.m11() * m.m21() + m.m12() * m.m22();
    return std::abs(a - b) <= 1e-9 * std::max(a, b) && std::abs(cross) <= 1e-9 * std::max(a, b);
}

qreal PdfPaintEngine::scale() const {
    // The square root of the absolute determinant is the factor by which lengths grow under a
    // similarity, for example 3 for a uniform scale of 3.
    return std::sqrt(
        std::abs(m_transform.m11() * m_transform.m22() - m_transform.m12() * m_transform.m21()));
}

void PdfPaintEngine::appendPoint(const QPointF &point) {
    appendPdfNumber(m_content, point.x(), PdfPointDecimals);
    m_content += ' ';
    appendPdfNumber(m_content, point.y(), PdfPointDecimals);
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
        // A subpath of a single point is never closed.
        if (start >= 0 && last > start) {
            const QPainterPath::Element &a = path.elementAt(start);
            const QPainterPath::Element &b = path.elementAt(last);
            // The comparison is exact, so only a subpath ending on its very starting point gets
            // "h".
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
            // A curve takes this element and the two data elements after it as control points and
            // end point; a curve cut short is skipped.
            if (i + 2 < count) {
                appendPoint(map(e));
                appendPoint(map(path.elementAt(i + 1)));
                appendPoint(map(path.elementAt(i + 2)));
                m_content += "c\n";
            }
            // The two data elements are consumed here, so the CurveToDataElement case only ever
            // sees stray ones.
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    closeIfBack(count - 1);
}

void PdfPaintEngine::emitMatrix(const QTransform &matrix) {
    appendPdfMatrix(m_content, matrix);
    m_content += "cm\n";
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
    // Lines have no inside, which is why drawLines passes fillable as false.
    bool fill = fillable && m_brush.style() != Qt::NoBrush;
    const bool stroke = m_pen.style() != Qt::NoPen;
    if (!fill && !stroke) {
        return;
    }
    syncClip();
    // A brush that setFill cannot express is painted as a picture of the fill, leaving only the
    // stroke, if any, for vector output.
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
            // The fill is written in device coordinates outside the save, so only the stroke is
            // drawn under the painter's matrix.
            appendPath(logical, m_transform);
            paintOp(Paint::Fill, oddEven);
        }
        push();
        emitMatrix(m_transform);
        // Width scale 1 is used because the path is in the painter's own units, and the cm above
        // stretches the pen together with the path.
        setStroke(1);
        appendPath(logical, QTransform());
        paintOp(Paint::Stroke, oddEven);
        pop();
        return;
    }
    if (stroke) {
        // The path below is already in device dots, so the pen width is scaled by the similarity's
        // length factor.
        setStroke(scale());
    }
    appendPath(logical, m_transform);
    // One operator fills and strokes together when both are wanted; otherwise the operator does
    // just the one.
    paintOp(fill && stroke ? Paint::FillAndStroke : fill ? Paint::Fill : Paint::Stroke, oddEven);
}

void PdfPaintEngine::drawPath(const QPainterPath &path) {
    paint(path, true);
}

void PdfPaintEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) {
    if (count < 1) {
        return;
    }
    // A single point still makes a path, consisting of just a move.
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i) {
        path.lineTo(points[i]);
    }
    // A polyline stays open and is only stroked. The other modes close the outline and fill it by
    // their rule: winding for WindingMode, odd-even otherwise.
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
        // Each line is its own two-point subpath, so no two lines join.
        path.moveTo(lines[i].p1());
        path.lineTo(lines[i].p2());
    }
    paint(path, false);
}

} // namespace vendara
