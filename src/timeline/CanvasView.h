#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>
#include <vector>

namespace vendara {

// A raster drawing surface for hand-written notes: the stylus writes thin ink, any other
// touch rubs pixels out along its path. The picture is pixels only (no strokes are kept).
// Each move commits the new segments into the committed picture; predicted samples show as
// previews on top until the next event or the lift. The view also remembers the lowest point
// written, so that its owner can crop the note.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal defaultLineWidth = 2.0;
    // Declared tuning values; no operation reads them.
    static constexpr qreal forceSensitivity = 1.0;
    static constexpr qreal tiltThreshold = 0.5235987755982988;
    static constexpr qreal minLineWidth = 3.0;
    // The contact radius a mouse stands for when it rubs out (it has no contact of its own).
    static constexpr qreal MouseContactRadius = 16.0;

    enum class TouchKind { Stylus, Other };
    // One sample of a touch, in the view's points.
    struct Touch {
        QPointF location;
        QPointF previousLocation;
        QPointF preciseLocation;
        QPointF precisePreviousLocation;
        TouchKind type = TouchKind::Other;
        qreal majorRadius = 0;
    };

    explicit CanvasView(QWidget *parent = nullptr);
    explicit CanvasView(const QImage &image, QWidget *parent = nullptr);

    // The committed picture; none until something was drawn.
    const std::optional<QImage> &drawingImage() const { return m_drawingImage; }
    // What the view shows: the set picture, or the committed one plus the previews.
    QImage image() const;
    void setImage(const QImage &image);

    QColor drawColor = Qt::black;
    qreal maxFrameHeight() const { return m_maxFrameHeight; }
    std::optional<QPointF> prevPoint1;
    std::optional<QPointF> prevPoint2;
    std::optional<QPointF> lastPoint;

    // Pixels per point of the pictures it makes; the screen's unless set.
    qreal contentScaleFactor() const;
    void setContentScaleFactor(qreal scale) { m_scale = scale; }

    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool enabled);
    // A finger or the mouse writes like the stylus (the doctor's finger drawing preference).
    bool fingerWrites() const { return m_fingerWrites; }
    void setFingerWrites(bool writes) { m_fingerWrites = writes; }

    // The touch handlers: only the first touch of a set is used; an empty set does nothing.
    // `coalesced` holds every sample since the last event (empty: the touch alone counts),
    // `predicted` where the touch is expected next.
    void touchesBegan(const std::vector<Touch> &touches);
    void touchesMoved(const std::vector<Touch> &touches, const std::vector<Touch> &coalesced = {},
                      const std::vector<Touch> &predicted = {});
    void touchesEnded(const std::vector<Touch> &touches);
    void touchesCancelled(const std::vector<Touch> &touches);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Preview {
        QPointF from, to;
        TouchKind type;
        qreal width;
    };
    void ensureCanvas();
    // Returns the rectangle (points) the segment may touch.
    QRectF drawCommittedSegment(const Touch &sample);
    void paintPreviews(QPainter &painter) const;
    QRectF previewBounds() const;
    void showCommitted();
    // Platform input turned into touches; `kind` as the device is.
    void beginInput(TouchKind kind, const QPointF &at, qreal radius);
    void moveInput(const QPointF &at);
    void endInput();
    TouchKind kindFor(TouchKind device) const;

    std::optional<QImage> m_drawingImage;
    QImage m_shown; // a picture set from outside, shown until the next move
    std::vector<Preview> m_previews;
    qreal m_maxFrameHeight = 0;
    qreal m_scale = 0;
    bool m_interaction = true;
    bool m_fingerWrites = false;

    // Platform input in progress.
    bool m_inputActive = false;
    TouchKind m_inputKind = TouchKind::Other;
    qreal m_inputRadius = 0;
    QPointF m_inputLast;
    int m_touchId = -1;
};

} // namespace vendara
