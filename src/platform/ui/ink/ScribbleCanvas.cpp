/*
 * A handwriting page that records strokes from the mouse, a stylus or one finger into a Drawing,
 * erases within a radius, and scrolls vertically by finger drag or wheel with a bounce and a
 * gliding flick. All input goes through beginInput, moveInput, endInput and cancelInput, and
 * m_gesture and m_source record what the current contact is doing. Committed strokes are painted
 * from 256-pixel tiles keyed by column and row, valid only for the current zoom and device pixel
 * ratio. New strokes are painted into existing tiles, erasing drops the affected tiles, and a byte
 * budget trims the least recently used ones. The live stroke and the fading scroll indicator are
 * painted over the tiles on every paint.
 */
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vendara {

namespace {

// Tile side in content pixels, that is after zoom and before the device pixel ratio.
constexpr int TileSize = 256;                        // content pixels
// Only non-null images count toward this; once it is exceeded, trimTiles removes tiles until usage
// is down to half of it.
constexpr qint64 TileBudgetBytes = 64 * 1024 * 1024; // committed-stroke tiles kept at most
constexpr int IndicatorWidth = 3;
constexpr int IndicatorMargin = 3;
// A drag past either end moves the page half as far as the finger.
constexpr qreal BounceResistance = 0.5;

// Packs the row into the high 32 bits and the column into the low 32. Casting through quint32
// keeps negative indices apart: column -1 fills only the low half instead of sign-extending over
// the row.
quint64 tileKey(int column, int row) {
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// Floors rather than truncates, so content just above or left of the origin falls in tile -1: -10
// / 256 gives -1, not 0.
int floorDiv(qreal value, int by) {
    return int(std::floor(value / by));
}

// Mouse events the system made up from a touch or the stylus: those were handled (or left)
// as what they really are.
bool isRealMouse(const QMouseEvent *event) {
    const auto type = event->deviceType();
    return type != QInputDevice::DeviceType::TouchScreen &&
           type != QInputDevice::DeviceType::Stylus && type != QInputDevice::DeviceType::Airbrush;
}

} // namespace

ScribbleCanvas::ScribbleCanvas(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_contentSize = QSizeF(size());
    // Animated scrolling feeds setOffsetY, so it takes the same rounding and pixel-blit path as a
    // drag.
    m_scrollAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffsetY(value.toReal()); });
    m_indicatorTimer.setSingleShot(true);
    m_indicatorTimer.setInterval(900);
    // With no scrolling for 900 ms the indicator hides, and only its strip at the right edge is
    // repainted.
    connect(&m_indicatorTimer, &QTimer::timeout, this, [this] {
        m_indicatorShown = false;
        update(QRect(width() - IndicatorMargin - IndicatorWidth - 1, 0,
                     IndicatorMargin + IndicatorWidth + 1, height()));
    });
}

ScribbleCanvas::~ScribbleCanvas() = default;

// Drawing value

void ScribbleCanvas::setDrawing(const Drawing &drawing) {
    // An unfinished stroke belongs to the old drawing, so it is dropped before the comparison. An
    // equal drawing keeps its tiles.
    cancelInput();
    if (drawing == m_drawing) {
        return;
    }
    m_drawing = drawing;
    dropAllTiles();
    updateContentSize();
    update();
    Q_EMIT drawingDidChange();
}

void ScribbleCanvas::setReadOnly(bool readOnly) {
    if (readOnly == m_readOnly) {
        return;
    }
    cancelInput();
    m_readOnly = readOnly;
    // A read-only canvas takes no touches and no focus, and it resigns first responder so the
    // picker stops targeting it.
    setAttribute(Qt::WA_AcceptTouchEvents, !readOnly);
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::ClickFocus);
    if (readOnly) {
        resignFirstResponder();
    }
    layoutPage();
}

// Scrolling geometry

void ScribbleCanvas::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutPage();
}

void ScribbleCanvas::layoutPage() {
    // An editable page is scaled so that PageWidth fills the widget. If PageWidth were 768, a
    // 512-pixel-wide canvas would draw at zoom 2/3. A read-only page shows at zoom 1. A new zoom
    // invalidates every tile.
    const qreal zoom = m_readOnly || width() <= 0 ? 1.0 : width() / PageWidth;
    if (zoom != m_zoom) {
        m_zoom = zoom;
        dropAllTiles();
    }
    updateContentSize();
    // Every layout starts at the top of the page.
    m_scrollAnimation.stop();
    // The offset is the content coordinate at the widget's top-left, so its negated insets put the
    // page's top edge just below the top inset.
    m_offset = QPointF(-m_contentInset.left(), -m_contentInset.top());
    update();
}

void ScribbleCanvas::updateContentSize() {
    if (m_readOnly) {
        m_contentSize = QSizeF(size());
        return;
    }
    qreal height = this->height();
    if (!m_drawing.isEmpty()) {
        // The page reaches RoomBelowStrokes past the lowest stroke, in canvas units scaled by
        // zoom, or the widget's height if that is taller.
        height = std::max(height, (m_drawing.bounds().bottom() + RoomBelowStrokes) * m_zoom);
    }
    m_contentSize = QSizeF(PageWidth * m_zoom, height);
    // While a drag or an animation owns the offset, it is not clamped, so a pull past an end is
    // not snapped back in the middle of the gesture.
    if (m_gesture != Gesture::Scrolling && !m_scrollAnimation.state()) {
        setOffsetY(std::clamp(m_offset.y(), minOffsetY(), maxOffsetY()));
    }
}

void ScribbleCanvas::setContentInset(const QMarginsF &inset) {
    if (inset == m_contentInset) {
        return;
    }
    m_contentInset = inset;
    if (m_gesture != Gesture::Scrolling && !m_scrollAnimation.state()) {
        setOffsetY(std::clamp(m_offset.y(), minOffsetY(), maxOffsetY()));
    }
}

void ScribbleCanvas::setScrollIndicatorInsets(const QMarginsF &insets) {
    if (insets == m_indicatorInsets) {
        return;
    }
    // The old indicator rectangle is invalidated before the insets change, because
    // scrollIndicatorRect depends on them.
    if (m_indicatorShown) {
        update(scrollIndicatorRect().adjusted(-1, -1, 1, 1));
    }
    m_indicatorInsets = insets;
}

qreal ScribbleCanvas::minOffsetY() const {
    return -m_contentInset.top();
}

qreal ScribbleCanvas::maxOffsetY() const {
    // Taking the max keeps the range from inverting: content shorter than the viewport gets
    // maxOffsetY equal to minOffsetY and does not scroll.
    return std::max(minOffsetY(), m_contentSize.height() + m_contentInset.bottom() - height());
}

void ScribbleCanvas::setContentOffset(const QPointF &offset) {
    m_scrollAnimation.stop();
    if (offset.x() != m_offset.x()) {
        m_offset.setX(offset.x());
        update();
    }
    setOffsetY(offset.y());
}

void ScribbleCanvas::setOffsetY(qreal y) {
    // Whole pixels keep the cached tiles on the pixel grid.
    y = std::round(y);
    const int dy = int(y - m_offset.y());
    if (dy == 0) {
        return;
    }
    m_offset.setY(y);
    scroll(0, -dy);
    // The moved pixels carry the indicator along: its whole track is painted again.
    update(QRect(width() - IndicatorMargin - IndicatorWidth - 1, 0,
                 IndicatorMargin + IndicatorWidth + 1, height()));
    showScrollIndicator();
}

void ScribbleCanvas::showScrollIndicator() {
    // Content that fits in the viewport with its insets shows no indicator.
    if (m_contentSize.height() + m_contentInset.top() + m_contentInset.bottom() <= height()) {
        return;
    }
    m_indicatorShown = true;
    update(scrollIndicatorRect().adjusted(-1, -1, 1, 1));
    m_indicatorTimer.start();
}

QRect ScribbleCanvas::scrollIndicatorRect() const {
    const qreal top = m_indicatorInsets.top() + IndicatorMargin;
    const qreal track = height() - top - m_indicatorInsets.bottom() - IndicatorMargin;
    const qreal total = m_contentSize.height() + m_contentInset.top() + m_contentInset.bottom();
    if (track <= 0 || total <= 0) {
        return {};
    }
    // The thumb is the visible fraction of the track, but at least 36 pixels long: a track of 400,
    // a height of 500 and a total of 2000 give 100. Progress from 0 to 1 over the scroll range
    // slides it from the top to the bottom of the track.
    const qreal length = std::max(36.0, track * std::min(1.0, height() / total));
    const qreal range = maxOffsetY() - minOffsetY();
    const qreal progress =
        range > 0 ? std::clamp((m_offset.y() - minOffsetY()) / range, 0.0, 1.0) : 0.0;
    const qreal y = top + (track - length) * progress;
    return QRectF(width() - IndicatorMargin - IndicatorWidth, y, IndicatorWidth, length)
        .toAlignedRect();
}

// Adds the scroll offset, then undoes the zoom. At zoom 0.5 and offset (0, 100), the widget point
// (10, 20) becomes the canvas point (20, 240).
QPointF ScribbleCanvas::canvasPoint(const QPointF &widgetPoint) const {
    return (widgetPoint + m_offset) / m_zoom;
}

QRect ScribbleCanvas::widgetRect(const QRectF &canvasRect) const {
    const QRectF content(canvasRect.topLeft() * m_zoom, canvasRect.size() * m_zoom);
    // Two pixels of margin cover the antialiasing that spills past the exact bounds.
    return content.translated(-m_offset).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// The tool picker

void ScribbleCanvas::appear(QWidget *stepView, bool fingerDrawing) {
    // Finger drawing and a forced bounce are set first. Without a picker for stepView's window,
    // the canvas keeps its current tool and insets and does not take focus here.
    setAlwaysBounceVertical(true);
    setAllowsFingerDrawing(fingerDrawing);
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(stepView);
    if (!picker) {
        return;
    }
    m_picker = picker;
    m_insetView = stepView;
    picker->setVisibleForFirstResponder(true, this);
    picker->addObserver(this);
    // The step is registered as an observer too when it implements ToolPickerObserver.
    if (auto *step = dynamic_cast<ToolPickerObserver *>(stepView)) {
        picker->addObserver(step);
    }
    m_tool = picker->selectedTool();
    applyPaletteCover();
    becomeFirstResponder();
}

void ScribbleCanvas::applyPaletteCover() {
    QWidget *view = m_insetView ? m_insetView.data() : this;
    // The bottom inset runs from the top of the picker's covered frame to the bottom of the view,
    // so the page can scroll clear of the picker. A view 800 tall with the picker's top at 680
    // gives an inset of 120. A null frame clears both insets.
    const QRectF covered = m_picker ? m_picker->frameObscuredInView(view) : QRectF();
    if (covered.isNull()) {
        setContentInset({});
        setScrollIndicatorInsets({});
        return;
    }
    const QMarginsF inset(0, 0, 0, view->height() - covered.top());
    setContentInset(inset);
    setScrollIndicatorInsets(inset);
}

void ScribbleCanvas::toolPickerFramesObscuredDidChange(ToolPicker *picker) {
    if (picker == m_picker) {
        applyPaletteCover();
    }
}

void ScribbleCanvas::toolPickerSelectedToolDidChange(ToolPicker *picker) {
    if (picker == m_picker) {
        m_tool = picker->selectedTool();
    }
}

void ScribbleCanvas::becomeFirstResponder() {
    if (m_readOnly) {
        return;
    }
    setFocus(Qt::OtherFocusReason);
    if (m_picker) {
        m_picker->responderDidBecomeFirst(this);
    }
}

void ScribbleCanvas::resignFirstResponder() {
    if (hasFocus()) {
        clearFocus();
    }
    if (m_picker) {
        m_picker->responderDidResign(this);
    }
}

bool ScribbleCanvas::isFirstResponder() const {
    // With a picker, the picker decides; otherwise the window's focus widget stands in.
    return m_picker ? m_picker->firstResponder() == this : window()->focusWidget() == this;
}

// Input

void ScribbleCanvas::beginInput(Source source, const QPointF &at, qreal pressure, bool eraserEnd) {
    // A press while another gesture runs cancels that gesture, dropping its unfinished stroke
    // instead of committing it.
    if (m_gesture != Gesture::None) {
        cancelInput();
    }
    m_scrollAnimation.stop();
    if (!hasFocus() || !isFirstResponder()) {
        becomeFirstResponder();
    }
    m_source = source;
    // The stylus's eraser end erases whatever tool is picked. The tool is copied for the whole
    // gesture, so a picker change in the middle of a stroke leaves the stroke alone.
    m_gestureTool = eraserEnd ? DrawingTool::eraser() : m_tool;
    if (m_gestureTool.isEraser()) {
        m_gesture = Gesture::Erasing;
        eraseAt(at);
        return;
    }
    m_gesture = Gesture::Drawing;
    m_live = Stroke{m_gestureTool.ink, {}};
    m_strokeClock.start();
    addPoint(at, pressure);
}

void ScribbleCanvas::moveInput(const QPointF &at, qreal pressure) {
    if (m_gesture == Gesture::Drawing) {
        addPoint(at, pressure);
    } else if (m_gesture == Gesture::Erasing) {
        eraseAt(at);
    }
}

void ScribbleCanvas::endInput() {
    if (m_gesture == Gesture::Drawing) {
        commitLiveStroke();
    }
    m_gesture = Gesture::None;
    m_source = Source::None;
}

void ScribbleCanvas::cancelInput() {
    if (m_live) {
        const QRect dirty = widgetRect(m_live->bounds());
        m_live.reset();
        update(dirty);
    }
    if (m_gesture == Gesture::Scrolling) {
        endTouchScroll();
    }
    m_gesture = Gesture::None;
    m_source = Source::None;
}

void ScribbleCanvas::addPoint(const QPointF &at, qreal pressure) {
    const QPointF location = canvasPoint(at);
    auto &points = m_live->points;
    // A repeated location adds no point.
    if (!points.empty() && points.back().location == location) {
        return;
    }
    // Pressure is clamped to 0..1; the time is in seconds since the stroke began.
    points.push_back(
        {location, std::clamp(pressure, 0.0, 1.0), m_strokeClock.nsecsElapsed() / 1e9});
    // The newest piece and the one before it (whose end moves to the new midpoint) lie within
    // the last three points. Their box is made from the coordinates: a rectangle of no size
    // is null, and uniting with a null rectangle would leave out every point but the newest.
    const size_t n = points.size();
    const QPointF newest = points[n - 1].location;
    qreal left = newest.x(), right = newest.x(), top = newest.y(), bottom = newest.y();
    for (size_t i = n >= 3 ? n - 3 : 0; i < n; ++i) {
        left = std::min(left, points[i].location.x());
        right = std::max(right, points[i].location.x());
        top = std::min(top, points[i].location.y());
        bottom = std::max(bottom, points[i].location.y());
    }
    const QRectF changed(QPointF(left, top), QPointF(right, bottom));
    // Half the ink width plus one pixel covers the stroke's thickness on both sides of its centre
    // line.
    const qreal reach = m_live->ink.width / 2 + 1;
    update(widgetRect(changed.adjusted(-reach, -reach, reach, reach)));
}

void ScribbleCanvas::commitLiveStroke() {
    Stroke stroke = std::move(*m_live);
    m_live.reset();
    const size_t before = m_drawing.strokes().size();
    m_drawing.append(std::move(stroke));
    // When the drawing does not take the stroke, the count is unchanged and nothing else happens.
    if (m_drawing.strokes().size() == before) {
        return;
    }
    // Paint the stroke into the tiles already made; it lies on top of everything in them, so
    // they stay exactly what a fresh render would give. The screen already shows it.
    const Stroke &added = m_drawing.strokes().back();
    const QRectF area = m_drawing.strokeBounds(before);
    const QRectF content(area.topLeft() * m_zoom, area.size() * m_zoom);
    // The range is the stroke's bounds in content pixels, widened by two pixels. Tiles not yet
    // made are skipped, because they render the stroke when they are first needed.
    const int c0 = floorDiv(content.left() - 2, TileSize),
              c1 = floorDiv(content.right() + 2, TileSize);
    const int r0 = floorDiv(content.top() - 2, TileSize),
              r1 = floorDiv(content.bottom() + 2, TileSize);
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            auto found = m_tiles.find(tileKey(column, row));
            if (found == m_tiles.end()) {
                continue;
            }
            Tile &tile = found.value();
            const QRectF tileContent = tileRect(column, row);
            // A tile with a null image had no strokes, so it gets a white image now.
            if (tile.image.isNull()) {
                tile.image = QImage((tileContent.size() * m_tileDpr).toSize(),
                                    QImage::Format_ARGB32_Premultiplied);
                tile.image.setDevicePixelRatio(m_tileDpr);
                tile.image.fill(Qt::white);
            }
            QPainter painter(&tile.image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-tileContent.topLeft());
            painter.scale(m_zoom, m_zoom);
            // The tile's area in canvas units, passed to renderStroke as the region to draw.
            const QRectF tileCanvas(tileContent.topLeft() / m_zoom, tileContent.size() / m_zoom);
            Drawing::renderStroke(painter, added, tileCanvas);
        }
    }
    updateContentSize();
    Q_EMIT drawingDidChange();
}

void ScribbleCanvas::eraseAt(const QPointF &at) {
    QRectF erased;
    // The drawing reports the area it erased. The tiles there are dropped and rendered again,
    // because removed ink cannot be painted over.
    if (!m_drawing.eraseAt(canvasPoint(at), m_gestureTool.eraserRadius, &erased)) {
        return;
    }
    dropTilesIn(erased);
    update(widgetRect(erased));
    updateContentSize();
    Q_EMIT drawingDidChange();
}

void ScribbleCanvas::mousePressEvent(QMouseEvent *event) {
    // Mouse events synthesised from touch or the stylus are ignored so the same input is not drawn
    // twice; only the left button draws.
    if (m_readOnly || !isRealMouse(event) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    beginInput(Source::Mouse, event->position(), 1.0, false);
}

void ScribbleCanvas::mouseMoveEvent(QMouseEvent *event) {
    if (m_source != Source::Mouse) {
        event->ignore();
        return;
    }
    moveInput(event->position(), 1.0);
}

void ScribbleCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (m_source != Source::Mouse) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // The release position becomes the stroke's last point before it is committed.
        moveInput(event->position(), 1.0);
        endInput();
    }
}

void ScribbleCanvas::tabletEvent(QTabletEvent *event) {
    if (m_readOnly) {
        event->ignore();
        return;
    }
    switch (event->type()) {
    case QEvent::TabletPress:
        if (event->button() == Qt::LeftButton) {
            beginInput(Source::Stylus, event->position(), event->pressure(),
                       event->pointerType() == QPointingDevice::PointerType::Eraser);
        }
        break;
    case QEvent::TabletMove:
        // Hovering moves come without a press and draw nothing.
        if (m_source == Source::Stylus) {
            moveInput(event->position(), event->pressure());
        }
        break;
    case QEvent::TabletRelease:
        if (m_source == Source::Stylus) {
            endInput();
        }
        break;
    default:
        break;
    }
    // Tablet events are accepted even when they draw nothing, so Qt does not also deliver
    // synthesised mouse events for them.
    event->accept();
}

bool ScribbleCanvas::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        break;
    default:
        return QWidget::event(event);
    }
    if (m_readOnly) {
        event->ignore();
        return false;
    }
    auto *touch = static_cast<QTouchEvent *>(event);
    const auto &points = touch->points();
    // All touch points are averaged: fingers at y 100 and y 300 scroll as one point at 200.
    QPointF centroid;
    for (const QEventPoint &point : points) {
        centroid += point.position();
    }
    if (!points.isEmpty()) {
        centroid /= points.size();
    }
    switch (event->type()) {
    case QEvent::TouchBegin:
        // A single finger draws only when finger drawing is on; otherwise, or with more fingers,
        // the touch scrolls.
        if (m_fingerDrawing && points.size() == 1) {
            m_touchId = points.first().id();
            beginInput(Source::Touch, points.first().position(), 1.0, false);
        } else {
            beginTouchScroll(centroid);
        }
        break;
    case QEvent::TouchUpdate:
        if (m_source == Source::Touch && m_gesture != Gesture::Scrolling) {
            if (points.size() > 1) {
                // A second finger: the page is being moved, not written on.
                cancelInput();
                beginTouchScroll(centroid);
            } else if (!points.isEmpty() && points.first().id() == m_touchId) {
                moveInput(points.first().position(), 1.0);
            }
        } else if (m_gesture == Gesture::Scrolling) {
            moveTouchScroll(centroid);
        }
        break;
    case QEvent::TouchEnd:
        if (m_source == Source::Touch && m_gesture != Gesture::Scrolling) {
            if (!points.isEmpty()) {
                moveInput(points.first().position(), 1.0);
            }
            endInput();
        } else if (m_gesture == Gesture::Scrolling) {
            endTouchScroll();
        }
        break;
    // cancelInput drops any live stroke and ends a scroll.
    default: // TouchCancel
        cancelInput();
        break;
    }
    event->accept();
    return true;
}

void ScribbleCanvas::wheelEvent(QWheelEvent *event) {
    if (m_readOnly) {
        event->ignore();
        return;
    }
    // Pixel deltas are used as they are. Otherwise one wheel notch, 120 eighths of a degree,
    // scrolls 60 pixels. The target is clamped, so the wheel never pulls past the ends.
    const qreal dy = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                   : event->angleDelta().y() / 120.0 * 60;
    const qreal target = std::clamp(m_offset.y() - dy, minOffsetY(), maxOffsetY());
    m_scrollAnimation.stop();
    setOffsetY(target);
    event->accept();
}

// Finger scrolling, with a pull past the ends that springs back and a flick that glides on.

void ScribbleCanvas::beginTouchScroll(const QPointF &at) {
    m_scrollAnimation.stop();
    m_gesture = Gesture::Scrolling;
    m_source = Source::Touch;
    // Drags are measured from where they started, not step by step, so the resistance scales the
    // whole overshoot.
    m_scrollStartOffset = m_offset.y();
    m_scrollStartPoint = at;
    m_lastScrollPoint = at;
    m_scrollVelocity = 0;
    m_scrollClock.start();
    m_lastScrollTime = 0;
}

void ScribbleCanvas::moveTouchScroll(const QPointF &at) {
    const qreal lo = minOffsetY(), hi = maxOffsetY();
    // Content that fits does not move unless bounce is forced on.
    if (hi <= lo && !m_alwaysBounceVertical) {
        return;
    }
    qreal y = m_scrollStartOffset - (at.y() - m_scrollStartPoint.y());
    if (y < lo) {
        // With lo at 0 and a raw y of -80, the page shows at -40.
        y = lo - (lo - y) * BounceResistance;
    } else if (y > hi) {
        y = hi + (y - hi) * BounceResistance;
    }
    const qint64 now = m_scrollClock.elapsed();
    if (now > m_lastScrollTime) {
        // Velocity in pixels per millisecond from the last two samples; it is positive when the
        // offset grows.
        m_scrollVelocity = -(at.y() - m_lastScrollPoint.y()) / qreal(now - m_lastScrollTime);
    }
    m_lastScrollPoint = at;
    m_lastScrollTime = now;
    setOffsetY(y);
}

void ScribbleCanvas::endTouchScroll() {
    m_gesture = Gesture::None;
    m_source = Source::None;
    const qreal lo = minOffsetY(), hi = maxOffsetY();
    qreal target = m_offset.y();
    int duration = 300;
    // More than 100 ms between the last move and the release means no flick.
    if (m_scrollClock.elapsed() - m_lastScrollTime > 100) {
        m_scrollVelocity = 0; // the finger rested before it lifted
    }
    // A flick inside the range glides as far as 350 ms of its velocity, over 600 ms: 2 px/ms from
    // offset 1000 aims at 1700, clamped. A release past an end springs back to that end in 300 ms.
    if (target >= lo && target <= hi && std::abs(m_scrollVelocity) > 0.3) {
        target = std::clamp(target + m_scrollVelocity * 350, lo, hi);
        duration = 600;
    }
    target = std::clamp(target, lo, hi);
    if (target == m_offset.y()) {
        return;
    }
    m_scrollAnimation.setDuration(duration);
    m_scrollAnimation.setStartValue(m_offset.y());
    m_scrollAnimation.setEndValue(target);
    m_scrollAnimation.start();
}

// Painting

QRectF ScribbleCanvas::tileRect(int column, int row) const {
    return QRectF(column * TileSize, row * TileSize, TileSize, TileSize);
}

ScribbleCanvas::Tile &ScribbleCanvas::tileAt(int column, int row) {
    const quint64 key = tileKey(column, row);
    auto found = m_tiles.find(key);
    if (found == m_tiles.end()) {
        // Tiles are made and rendered on first use. lastUse comes from a running counter, which
        // orders them for trimming.
        found = m_tiles.insert(key, Tile{});
        renderTile(found.value(), column, row);
    }
    found->lastUse = ++m_tileClock;
    return found.value();
}

void ScribbleCanvas::renderTile(Tile &tile, int column, int row) {
    const QRectF content = tileRect(column, row);
    const QRectF area(content.topLeft() / m_zoom, content.size() / m_zoom);
    // Every stroke whose bounds come within 2 canvas units of the tile is drawn, so antialiased
    // edges that cross a tile border show in both tiles.
    const QRectF reach = area.adjusted(-2, -2, 2, 2);
    const auto &strokes = m_drawing.strokes();
    QPainter painter;
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (!m_drawing.strokeBounds(i).intersects(reach)) {
            continue;
        }
        // The image and the painter are created only when the first stroke reaches the tile. An
        // empty tile keeps a null image, costs no bytes, and shows the white background fill.
        if (tile.image.isNull()) {
            tile.image =
                QImage((content.size() * m_tileDpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            tile.image.setDevicePixelRatio(m_tileDpr);
            tile.image.fill(Qt::white);
            painter.begin(&tile.image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-content.topLeft());
            painter.scale(m_zoom, m_zoom);
        }
        Drawing::renderStroke(painter, strokes[i], area);
    }
}

void ScribbleCanvas::dropTilesIn(const QRectF &canvasRect) {
    const QRectF content(canvasRect.topLeft() * m_zoom, canvasRect.size() * m_zoom);
    const int c0 = floorDiv(content.left() - 2, TileSize),
              c1 = floorDiv(content.right() + 2, TileSize);
    const int r0 = floorDiv(content.top() - 2, TileSize),
              r1 = floorDiv(content.bottom() + 2, TileSize);
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            m_tiles.remove(tileKey(column, row));
        }
    }
}

void ScribbleCanvas::dropAllTiles() {
    m_tiles.clear();
}

void ScribbleCanvas::trimTiles(const QRect &keep) {
    // Each image counts at device size and 4 bytes per pixel. At a ratio of 2, a tile is 512 × 512
    // × 4 = 1 MiB, so the budget holds 64 tiles.
    const qint64 tileBytes = qint64(TileSize * m_tileDpr) * qint64(TileSize * m_tileDpr) * 4;
    qint64 used = 0;
    for (const Tile &tile : std::as_const(m_tiles)) {
        used += tile.image.isNull() ? 0 : tileBytes;
    }
    if (used <= TileBudgetBytes) {
        return;
    }
    // Least recently shown first; the tiles on screen stay.
    std::vector<std::pair<quint64, quint64>> order; // last use, key
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        order.emplace_back(it->lastUse, it.key());
    }
    std::sort(order.begin(), order.end());
    for (const auto &[lastUse, key] : order) {
        // Trimming down to half the budget keeps it from running again on the next paint.
        if (used <= TileBudgetBytes / 2) {
            break;
        }
        // Reverses tileKey; the casts through qint32 restore negative indices.
        const int column = int(qint32(quint32(key))), row = int(qint32(quint32(key >> 32)));
        if (tileRect(column, row).intersects(QRectF(keep))) {
            continue;
        }
        used -= m_tiles.value(key).image.isNull() ? 0 : tileBytes;
        m_tiles.remove(key);
    }
}

void ScribbleCanvas::paintVector(QPainter &painter, const QRect &exposed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-m_offset);
    painter.scale(m_zoom, m_zoom);
    // The exposed widget rectangle goes into content pixels, widened by two, and then into canvas
    // units to select the strokes to draw.
    const QRectF area = QRectF(QPointF(exposed.topLeft()) + m_offset, QSizeF(exposed.size()))
                            .adjusted(-2, -2, 2, 2);
    const QRectF canvasArea(area.topLeft() / m_zoom, area.size() / m_zoom);
    const auto &strokes = m_drawing.strokes();
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (m_drawing.strokeBounds(i).intersects(canvasArea)) {
            Drawing::renderStroke(painter, strokes[i], canvasArea);
        }
    }
    painter.restore();
}

void ScribbleCanvas::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, Qt::white);
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        // Printing or recording: the strokes themselves, sharp at any scale.
        paintVector(painter, exposed);
    } else {
        const qreal dpr = devicePixelRatioF();
        // A new device pixel ratio makes every tile the wrong size, so the tiles are dropped.
        if (dpr != m_tileDpr) {
            dropAllTiles();
            m_tileDpr = dpr;
        }
        const QRectF content = QRectF(exposed).translated(m_offset);
        // Every tile overlapping the exposed area is fetched, and rendered if it is missing.
        const int c0 = floorDiv(content.left(), TileSize), c1 = floorDiv(content.right(), TileSize);
        const int r0 = floorDiv(content.top(), TileSize), r1 = floorDiv(content.bottom(), TileSize);
        for (int row = r0; row <= r1; ++row) {
            for (int column = c0; column <= c1; ++column) {
                const Tile &tile = tileAt(column, row);
                if (!tile.image.isNull()) {
                    // Tiles land on whole pixels because setOffsetY keeps the offset whole.
                    painter.drawImage(tileRect(column, row).topLeft() - m_offset, tile.image);
                }
            }
        }
        // Tiles under the visible area, in content pixels, are kept when the cache is over budget.
        trimTiles(rect().translated(m_offset.toPoint()));
    }
    // The live stroke is in no tile, so it is drawn as vectors over them, limited to the exposed
    // area.
    if (m_live) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-m_offset);
        painter.scale(m_zoom, m_zoom);
        const QRectF area = QRectF(exposed).translated(m_offset).adjusted(-2, -2, 2, 2);
        Drawing::renderStroke(painter, *m_live,
                              QRectF(area.topLeft() / m_zoom, area.size() / m_zoom));
        // Reset so the indicator is drawn in widget coordinates.
        painter.resetTransform();
    }
    if (m_indicatorShown) {
        const QRect indicator = scrollIndicatorRect();
        if (indicator.intersects(exposed)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 90));
            painter.drawRoundedRect(indicator, IndicatorWidth / 2.0, IndicatorWidth / 2.0);
        }
    }
}

} // namespace vendara
