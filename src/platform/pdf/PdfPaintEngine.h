#pragma once

#include "platform/base/PathKeepingDevices.h"
#include "platform/pdf/PdfFile.h"
#include "platform/pdf/PdfFontSet.h"

#include <QBrush>
#include <QHash>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPair>
#include <QPen>
#include <QSizeF>
#include <QTransform>

#include <vector>

namespace vendara {

// Paints into a PDF file in memory: paths and text stay vectors and text (fonts embedded as
// subsets of the glyphs drawn), pictures become images. Device coordinates are dots of
// `resolution` per inch from the page's top left corner.
class PdfPaintEngine : public QPaintEngine {
public:
    // Ours, not QPaintEngine::Pdf: Qt takes an engine of that type for its own PDF engine.
    static constexpr Type EngineType = VectorDocumentEngineType;

    PdfPaintEngine(const QSizeF &pagePoints, int resolution);

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;

    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF *rects, int count) override;
    void drawLines(const QLineF *lines, int count) override;
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override;
    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;
    void drawTiledPixmap(const QRectF &target, const QPixmap &pixmap,
                         const QPointF &offset) override;
    void drawTextItem(const QPointF &origin, const QTextItem &item) override;
    Type type() const override { return EngineType; }

    void newPage();
    // The file, once the painter has ended.
    QByteArray takeResult() { return std::move(m_result); }

private:
    // What the content stream has set, to set only what changes.
    struct Emitted {
        QRgb fill = qRgb(0, 0, 0);
        int fillPattern = -1;
        QRgb stroke = qRgb(0, 0, 0);
        qreal lineWidth = 1;
        int cap = 0;
        int join = 0;
        qreal miter = 10;
        QByteArray dash = "[] 0";
        int alphas = 0xFFFF; // fill alpha << 8 | stroke alpha
    };
    enum class Paint { Fill, Stroke, FillAndStroke };

    // Pages, the file's structure and paths (PdfPaintEngine.cpp).
    void startPage();
    void finishPage();
    bool isSimilarity() const;
    qreal scale() const;
    void appendPath(const QPainterPath &path, const QTransform &matrix);
    void appendPoint(const QPointF &point);
    void emitMatrix(const QTransform &matrix);
    void paint(const QPainterPath &logical, bool fillable);
    void paintOp(Paint paint, bool oddEven);

    // The graphics state: clip, save and restore, colours, alphas, pen
    // (PdfPaintEngineState.cpp).
    void syncClip();
    void applyClip(const QPainterPath &devicePath, Qt::ClipOperation operation);
    void push();
    void pop();
    void setFillColor(const QColor &color);
    void setStroke(qreal widthScale);
    void setAlphas(qreal fill, qreal stroke);

    // Brushes: gradients as shading patterns, the rest as pictures (PdfPaintEngineShading.cpp).
    bool setFill(const QBrush &brush);
    int pattern(const QGradient &gradient, const QTransform &brushMatrix);
    void rasterizeFill(const QPainterPath &logical);

    // Pictures as image objects, an image drawn again reusing its own (PdfPaintEngineImages.cpp).
    void drawDeviceImage(const QTransform &unitToDevice, const QImage &image, qint64 key);
    int imageObject(const QImage &image);

    QSizeF m_pagePoints;
    int m_resolution;
    QTransform m_base; // device dots to the page's points, y up

    PdfFile m_file;
    PdfFontSet m_fonts;
    // The document's font number of each font file face Qt drew with; -1 for outlines.
    QHash<QPair<QByteArray, int>, int> m_fontNumbers;
    int m_catalog = 0;
    int m_pagesTree = 0;
    int m_resources = 0;
    std::vector<int> m_pages;
    QByteArray m_content;
    QByteArray m_result;

    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QPointF m_brushOrigin;
    qreal m_opacity = 1;
    bool m_clipEnabled = false;
    std::vector<QPainterPath> m_clips; // device coordinates, intersected
    bool m_clipDirty = true;
    bool m_clipOpen = false;

    Emitted m_emitted;
    std::vector<Emitted> m_saved;

    QByteArray m_gsEntries;
    QHash<int, int> m_gsByAlphas;
    QByteArray m_patternEntries;
    int m_patternCount = 0;
    QByteArray m_imageEntries;
    QHash<qint64, int> m_imagesByKey;
    int m_imageCount = 0;
};

} // namespace vendara
