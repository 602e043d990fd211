#pragma once

#include "platform/ink/Drawing.h"
#include "platform/ui/ink/ToolPicker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace vendara {

// The scribble canvas: a scrolling page 768 points wide, scaled to the widget's width, that
// grows downward as the user writes. The stylus (tablet events) always draws, the mouse
// draws like the stylus, and a finger draws only when finger drawing is on (otherwise it
// scrolls). Committed strokes are kept in cached tiles, so an input event repaints only the
// few pixels around the newest piece of the stroke in progress.
class ScribbleCanvas : public QWidget, public ToolPickerObserver {
    Q_OBJECT
public:
    static constexpr qreal PageWidth = 768;
    // Room left below the lowest stroke, in canvas points.
    static constexpr qreal RoomBelowStrokes = 500;

    explicit ScribbleCanvas(QWidget *parent = nullptr);
    ~ScribbleCanvas() override;

    const Drawing &drawing() const { return m_drawing; }
    // Replaces the drawing (a stroke in progress is dropped); drawingDidChange follows when
    // it differs.
    void setDrawing(const Drawing &drawing);

    // What the stylus does; follows the tool picker the canvas observes.
    DrawingTool tool() const { return m_tool; }
    void setTool(const DrawingTool &tool) { m_tool = tool; }

    bool allowsFingerDrawing() const { return m_fingerDrawing; }
    void setAllowsFingerDrawing(bool allows) { m_fingerDrawing = allows; }
    // Whether a finger can pull the page past its ends when it is no taller than the view.
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounces) { m_alwaysBounceVertical = bounces; }

    // A read-only canvas shows the drawing as stored (scale 1, from the top), takes no input
    // and no focus; wheel and touches go on to the widgets behind it.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    qreal zoomScale() const { return m_zoom; }
    qreal minimumZoomScale() const { return m_zoom; }
    qreal maximumZoomScale() const { return m_zoom; }
    // In widget pixels (canvas points times the zoom).
    QSizeF contentSize() const { return m_contentSize; }
    QMarginsF contentInset() const { return m_contentInset; }
    void setContentInset(const QMarginsF &inset);
    QMarginsF scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const QMarginsF &insets);
    QMarginsF adjustedContentInset() const { return m_contentInset; }
    // The content point shown at the widget's top-left corner.
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &offset);

    // What a step screen does on appearing: vertical bounce and finger drawing on the canvas;
    // then, when `stepView`'s window has a tool picker, shows it while the canvas has the
    // focus, registers the canvas and then the step (when it observes pickers) as its
    // observers, turns the rectangle it covers in `stepView` into the bottom inset and gives
    // the canvas the focus.
    void appear(QWidget *stepView, bool fingerDrawing);
    ToolPicker *toolPicker() const { return m_picker; }

    // The tablet's first responder: the canvas takes the focus and the tool picker shows
    // while the canvas stays first responder (see ToolPicker for what ends that).
    void becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;

    // Where a widget point lies on the page, in canvas points.
    QPointF canvasPoint(const QPointF &widgetPoint) const;

    void toolPickerFramesObscuredDidChange(ToolPicker *picker) override;
    void toolPickerSelectedToolDidChange(ToolPicker *picker) override;

Q_SIGNALS:
    // After every change of the drawing: a stroke ended, strokes erased, a drawing set.
    void drawingDidChange();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Source { None, Mouse, Stylus, Touch };
    enum class Gesture { None, Drawing, Erasing, Scrolling };
    struct Tile {
        QImage image; // null: nothing drawn on this tile
        quint64 lastUse = 0;
    };

    void layoutPage();
    void updateContentSize();
    void applyPaletteCover();
    qreal minOffsetY() const;
    qreal maxOffsetY() const;
    void setOffsetY(qreal y);
    void showScrollIndicator();
    QRect scrollIndicatorRect() const;

    void beginInput(Source source, const QPointF &at, qreal pressure, bool eraserEnd);
    void moveInput(const QPointF &at, qreal pressure);
    void endInput();
    void cancelInput();
    void addPoint(const QPointF &at, qreal pressure);
    void eraseAt(const QPointF &at);
    void commitLiveStroke();

    QRect widgetRect(const QRectF &canvasRect) const;
    QRectF tileRect(int column, int row) const; // in content pixels
    Tile &tileAt(int column, int row);
    void renderTile(Tile &tile, int column, int row);
    void dropTilesIn(const QRectF &canvasRect);
    void dropAllTiles();
    void trimTiles(const QRect &keep);
    void paintVector(QPainter &painter, const QRect &exposed);

    void beginTouchScroll(const QPointF &at);
    void moveTouchScroll(const QPointF &at);
    void endTouchScroll();

    Drawing m_drawing;
    DrawingTool m_tool;
    QPointer<ToolPicker> m_picker;
    QPointer<QWidget> m_insetView;
    bool m_fingerDrawing = false;
    bool m_alwaysBounceVertical = false;
    bool m_readOnly = false;

    qreal m_zoom = 1.0;
    QSizeF m_contentSize;
    QMarginsF m_contentInset;
    QMarginsF m_indicatorInsets;
    QPointF m_offset;

    // Input in progress.
    Source m_source = Source::None;
    Gesture m_gesture = Gesture::None;
    DrawingTool m_gestureTool;
    std::optional<Stroke> m_live;
    QElapsedTimer m_strokeClock;
    int m_touchId = -1;

    // Finger scrolling.
    qreal m_scrollStartOffset = 0;
    QPointF m_scrollStartPoint;
    QPointF m_lastScrollPoint;
    qint64 m_lastScrollTime = 0;
    qreal m_scrollVelocity = 0; // pixels per millisecond
    QElapsedTimer m_scrollClock;
    QVariantAnimation m_scrollAnimation;
    QTimer m_indicatorTimer;
    bool m_indicatorShown = false;

    // Committed strokes, rendered at the current zoom in square tiles of content pixels.
    QHash<quint64, Tile> m_tiles;
    qreal m_tileDpr = 0;
    quint64 m_tileClock = 0;
};

} // namespace vendara
