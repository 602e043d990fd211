/*
 * A drawing surface that turns mouse, tablet and touch input into strokes on an offscreen image.
 * Each device's events are reduced to one begin–move–end sequence through beginInput, moveInput
 * and endInput, which drive touchesBegan, touchesMoved and touchesEnded. Moves commit ink (stylus
 * kind) or erase (other kinds) on the drawing image. Predicted segments are kept as previews,
 * painted over the image but never committed. While m_shown holds an image, that image is what
 * paints; drawing clears it so the drawing image shows instead.
 */
#include "timeline/CanvasView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTouchEvent>

#include <cmath>

namespace vendara {

namespace {

// Mouse events the system made up from a touch or the stylus were handled as what they are.
bool isRealMouse(const QMouseEvent *event) {
    // Mouse events made up from touch or stylus input are rejected, because the same contact
    // already arrives through event() or tabletEvent() and would otherwise be drawn twice.
    const auto type = event->deviceType();
    return type != QInputDevice::DeviceType::TouchScreen &&
           type != QInputDevice::DeviceType::Stylus && type != QInputDevice::DeviceType::Airbrush;
}

QRectF segmentBounds(const QPointF &a, const QPointF &b, qreal width) {
    // Half the pen width plus one pixel for antialiasing. Width 4 from (0,0) to (10,0) gives the
    // rectangle (-3,-3) to (13,3).
    const qreal reach = width / 2 + 1;
    return QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach);
}

} // namespace

CanvasView::CanvasView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

CanvasView::CanvasView(const QImage &image, QWidget *parent)
    : CanvasView(parent) {
    setImage(image);
}

qreal CanvasView::contentScaleFactor() const {
    // A positive m_scale overrides the screen's device pixel ratio.
    return m_scale > 0 ? m_scale : devicePixelRatioF();
}

void CanvasView::setUserInteractionEnabled(bool enabled) {
    m_interaction = enabled;
    // Turning interaction off also drops the active stroke, so a later move cannot continue it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setAttribute(Qt::WA_AcceptTouchEvents, enabled);
    if (!enabled) {
        m_inputActive = false;
    }
}

void CanvasView::setImage(const QImage &image) {
    m_shown = image;
    // Previews belong to the strokes being drawn, so a newly set image discards them.
    m_previews.clear();
    update();
}

QImage CanvasView::image() const {
    // A set image wins. When nothing has been drawn either, this returns the null m_shown.
    if (!m_shown.isNull() || !m_drawingImage) {
        return m_shown;
    }
    if (m_previews.empty()) {
        return *m_drawingImage;
    }
    // Previews are added to a copy, so exporting never commits them to the drawing image.
    QImage composed = m_drawingImage->copy();
    QPainter painter(&composed);
    paintPreviews(painter);
    return composed;
}

// Touches

void CanvasView::touchesBegan(const std::vector<Touch> &touches) {
    if (touches.empty()) {
        return;
    }
    const Touch &touch = touches.front();
    // Both earlier points start at the press position. The first move then draws a zero-length
    // segment, and ink begins with the second move.
    prevPoint1 = touch.previousLocation;
    prevPoint2 = touch.previousLocation;
    lastPoint = touch.location;
}

void CanvasView::touchesMoved(const std::vector<Touch> &touches,
                              const std::vector<Touch> &coalesced,
                              const std::vector<Touch> &predicted) {
    if (touches.empty()) {
        return;
    }
    // The canvas is created or resized lazily on the first move after a size or scale change.
    ensureCanvas();
    // The area of the old previews is included so that they get erased on repaint.
    QRectF dirty = previewBounds();
    {
        QPainter painter(&*m_drawingImage);
        painter.setRenderHint(QPainter::Antialiasing);
        const std::vector<Touch> alone{touches.front()};
        // moveInput passes no coalesced samples, so its single touch is used alone.
        for (const Touch &sample : coalesced.empty() ? alone : coalesced) {
            const QPointF p = sample.preciseLocation;
            m_maxFrameHeight = std::max(m_maxFrameHeight, p.y());
            prevPoint2 = prevPoint1;
            prevPoint1 = sample.precisePreviousLocation;
            // A stylus uses the fixed line width; other kinds erase with half their contact
            // radius, e.g. radius 20 erases a 10-wide path.
            const qreal width =
                sample.type == TouchKind::Stylus ? defaultLineWidth : sample.majorRadius * 0.5;
            // A straight segment from the point before to the previous sample (the quadratic
            // curve whose control point is its start): committed ink trails by one sample.
            if (prevPoint2 && width > 0) {
                QPainterPath path(*prevPoint2);
                path.quadTo(*prevPoint2, *prevPoint1);
                if (sample.type == TouchKind::Stylus) {
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    painter.setPen(QPen(drawColor, width, Qt::SolidLine, Qt::FlatCap));
                } else {
                    // Clear mode writes transparent pixels along the path whatever the pen color,
                    // which is how non-stylus input erases.
                    painter.setCompositionMode(QPainter::CompositionMode_Clear);
                    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
                }
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(path);
                dirty |= segmentBounds(*prevPoint2, *prevPoint1, width);
            }
            lastPoint = p;
        }
    }
    // Only the newest prediction is kept; older previews are replaced on every move.
    m_previews.clear();
    for (const Touch &next : predicted) {
        const qreal width =
            next.type == TouchKind::Stylus ? defaultLineWidth : next.majorRadius * 0.5;
        if (width > 0) {
            m_previews.push_back(
                {next.precisePreviousLocation, next.preciseLocation, next.type, width});
        }
    }
    dirty |= previewBounds();
    // Clearing the set image makes paintEvent draw the drawing image from now on.
    m_shown = QImage();
    update(dirty.toAlignedRect());
}

void CanvasView::touchesEnded(const std::vector<Touch> &touches) {
    if (!touches.empty()) {
        showCommitted();
    }
}

void CanvasView::touchesCancelled(const std::vector<Touch> &touches) {
    if (!touches.empty()) {
        showCommitted();
    }
}

// Ending a stroke drops its previews so that only committed ink remains. A set image is kept when
// nothing was ever drawn.
void CanvasView::showCommitted() {
    const QRectF dirty = previewBounds();
    m_previews.clear();
    if (m_drawingImage) {
        m_shown = QImage();
    }
    update(dirty.toAlignedRect());
}

void CanvasView::ensureCanvas() {
    const qreal scale = contentScaleFactor();
    // A 100.5 × 50 widget at scale 2 needs ceil(201) × ceil(100) = 201 × 100 pixels.
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    if (m_drawingImage && m_drawingImage->size() == pixels &&
        m_drawingImage->devicePixelRatio() == scale) {
        return;
    }
    // At least 1 × 1, so a zero-sized widget still gets a valid image to paint into.
    QImage canvas(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    if (m_drawingImage) {
        QPainter painter(&canvas);
        // Old ink is drawn into the widget's current logical size, so it is stretched to the new
        // size, not cropped.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), *m_drawingImage);
    }
    m_drawingImage = std::move(canvas);
}

void CanvasView::paintPreviews(QPainter &painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Preview &preview : m_previews) {
        // Stylus previews blend with Overlay mode, while committed stylus ink uses SourceOver.
        painter.setCompositionMode(preview.type == TouchKind::Stylus
                                       ? QPainter::CompositionMode_Overlay
                                       : QPainter::CompositionMode_Clear);
        painter.setPen(QPen(preview.type == TouchKind::Stylus ? drawColor : QColor(Qt::black),
                            preview.width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(preview.from, preview.to);
    }
}

QRectF CanvasView::previewBounds() const {
    QRectF bounds;
    for (const Preview &preview : m_previews) {
        bounds |= segmentBounds(preview.from, preview.to, preview.width);
    }
    return bounds;
}

void CanvasView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    // With a set image, or with nothing drawn, only that image (if any) paints. Because of
    // WA_NoSystemBackground, nothing is erased first.
    if (!m_shown.isNull() || !m_drawingImage) {
        if (!m_shown.isNull()) {
            painter.setClipRect(exposed);
            painter.drawImage(QPointF(0, 0), m_shown);
        }
        return;
    }
    // Committed pixels are drawn everywhere except under the previews, so that area is painted
    // only once, by the patch.
    const QRect previews = previewBounds().toAlignedRect() & exposed;
    QRegion committed(exposed);
    committed -= previews;
    painter.setClipRegion(committed);
    painter.drawImage(QPointF(0, 0), *m_drawingImage);
    if (previews.isEmpty()) {
        return;
    }
    // The previews are blended into a copy of the committed pixels they cover.
    const qreal scale = m_drawingImage->devicePixelRatio();
    // Previews in (10, 20, 5 × 3) at scale 2 copy image pixels (20, 40, 10 × 6).
    const QRect source(
        QPoint(int(previews.x() * scale), int(previews.y() * scale)),
        QSize(int(std::ceil(previews.width() * scale)), int(std::ceil(previews.height() * scale))));
    QImage patch = m_drawingImage->copy(source);
    patch.setDevicePixelRatio(scale);
    {
        QPainter blend(&patch);
        // Previews are in widget coordinates, so shifting by the patch's origin puts them on the
        // right pixels of the copy.
        blend.translate(-QPointF(previews.topLeft()));
        paintPreviews(blend);
    }
    painter.setClipRect(previews);
    painter.drawImage(QPointF(previews.topLeft()), patch);
}

// Platform input

CanvasView::TouchKind CanvasView::kindFor(TouchKind device) const {
    // With m_fingerWrites set, touch and mouse input draw ink instead of erasing.
    return m_fingerWrites ? TouchKind::Stylus : device;
}

void CanvasView::beginInput(TouchKind kind, const QPointF &at, qreal radius) {
    m_inputActive = true;
    m_inputKind = kind;
    m_inputRadius = radius;
    m_inputLast = at;
    touchesBegan({Touch{at, at, at, at, kind, radius}});
}

void CanvasView::moveInput(const QPointF &at) {
    // Moves before a press, or to the same position, are ignored, so no zero-length segments are
    // added.
    if (!m_inputActive || at == m_inputLast) {
        return;
    }
    const Touch touch{at, m_inputLast, at, m_inputLast, m_inputKind, m_inputRadius};
    // Qt reports no predicted samples: the next one is expected as far on again.
    const Touch predicted{
        at + (at - m_inputLast), at, at + (at - m_inputLast), at, m_inputKind, m_inputRadius};
    m_inputLast = at;
    touchesMoved({touch}, {}, {predicted});
}

void CanvasView::endInput() {
    if (!m_inputActive) {
        return;
    }
    m_inputActive = false;
    touchesEnded(
        {Touch{m_inputLast, m_inputLast, m_inputLast, m_inputLast, m_inputKind, m_inputRadius}});
}

void CanvasView::tabletEvent(QTabletEvent *event) {
    if (!m_interaction) {
        event->ignore();
        return;
    }
    // Tablet pointers other than the pen, such as an eraser, become Other and erase; kindFor is
    // not applied here.
    const bool pen = event->pointerType() == QPointingDevice::PointerType::Pen;
    switch (event->type()) {
    case QEvent::TabletPress:
        beginInput(pen ? TouchKind::Stylus : TouchKind::Other, event->position(),
                   MouseContactRadius);
        break;
    case QEvent::TabletMove:
        moveInput(event->position());
        break;
    case QEvent::TabletRelease:
        endInput();
        break;
    default:
        break;
    }
    event->accept();
}

bool CanvasView::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        break;
    default:
        return QWidget::event(event);
    }
    auto *touch = static_cast<QTouchEvent *>(event);
    if (!m_interaction) {
        event->ignore();
        return false;
    }
    const auto &points = touch->points();
    if (event->type() == QEvent::TouchCancel) {
        // A cancel ends the stroke like a release, dropping its previews. m_touchId is not reset
        // here.
        if (m_inputActive) {
            m_inputActive = false;
            touchesCancelled({Touch{m_inputLast, m_inputLast, m_inputLast, m_inputLast, m_inputKind,
                                    m_inputRadius}});
        }
        event->accept();
        return true;
    }
    if (points.isEmpty()) {
        event->accept();
        return true;
    }
    const QEventPoint *point = &points.first();
    // The tracked contact is followed when present; otherwise the first point stands in.
    if (m_touchId >= 0) {
        for (const QEventPoint &candidate : points) {
            if (candidate.id() == m_touchId) {
                point = &candidate;
            }
        }
    }
    if (event->type() == QEvent::TouchBegin) {
        const QSizeF contact = point->ellipseDiameters();
        // The larger of the two contact diameters, halved: 30 × 20 gives 15. A zero-sized contact
        // falls back to MouseContactRadius.
        const qreal radius = std::max(contact.width(), contact.height()) / 2;
        m_touchId = point->id();
        beginInput(kindFor(TouchKind::Other), point->position(),
                   radius > 0 ? radius : MouseContactRadius);
    } else {
        moveInput(point->position());
        // The end's position is applied as a move before the stroke closes.
        if (event->type() == QEvent::TouchEnd) {
            endInput();
            // Reset so the next TouchBegin tracks whichever contact comes first.
            m_touchId = -1;
        }
    }
    event->accept();
    return true;
}

void CanvasView::mousePressEvent(QMouseEvent *event) {
    // Only the left button starts a stroke; other buttons are ignored.
    if (!isRealMouse(event) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    beginInput(kindFor(TouchKind::Other), event->position(), MouseContactRadius);
    event->accept();
}

void CanvasView::mouseMoveEvent(QMouseEvent *event) {
    if (!isRealMouse(event)) {
        event->ignore();
        return;
    }
    moveInput(event->position());
    event->accept();
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event) {
    if (!isRealMouse(event)) {
        event->ignore();
        return;
    }
    // The release position is applied before ending; it is skipped when it equals the last move.
    moveInput(event->position());
    endInput();
    event->accept();
}

} // namespace vendara
