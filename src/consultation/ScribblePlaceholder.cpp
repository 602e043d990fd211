/*
 * Records freehand strokes from the left mouse button into a Drawing. A press starts a new stroke,
 * each move adds a point and repaints, and the release appends the stroke to the drawing and emits
 * drawingDidChange. Points are stored divided by zoom, and painting scales by zoom again, so a
 * drawing keeps its shape at any widget width.
 */
#include "ScribblePlaceholder.h"

#include <QMouseEvent>
#include <QPainter>

namespace vendara {

ScribbleSpace::ScribbleSpace(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: white;"));
}

void ScribbleSpace::setDrawing(const Drawing &drawing) {
    m_drawing = drawing;
    update();
    // Replacing the whole drawing emits the same signal as finishing a stroke.
    Q_EMIT drawingDidChange();
}

void ScribbleSpace::appear(QWidget *, bool fingerDrawing) {
    setAllowsFingerDrawing(fingerDrawing);
    becomeFirstResponder();
}

void ScribbleSpace::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(zoom(), zoom());
    m_drawing.render(painter);
    // The stroke still being drawn is not part of m_drawing yet, so it is painted separately on
    // top.
    if (m_drawingStroke) {
        Drawing::renderStroke(painter, m_current);
    }
}

void ScribbleSpace::mousePressEvent(QMouseEvent *event) {
    // Read-only mode is checked only here; since no stroke is started, the move and release
    // handlers then do nothing.
    if (m_readOnly || event->button() != Qt::LeftButton) {
        return;
    }
    m_drawingStroke = true;
    m_current = Stroke{};
    // With the widget 1536 wide, zoom is 2, so a press at x 300 is stored as 150 and painted back
    // at 300.
    m_current.points.push_back({event->position() / zoom(), 1.0, 0.0});
}

void ScribbleSpace::mouseMoveEvent(QMouseEvent *event) {
    if (!m_drawingStroke) {
        return;
    }
    m_current.points.push_back({event->position() / zoom(), 1.0, 0.0});
    update();
}

void ScribbleSpace::mouseReleaseEvent(QMouseEvent *) {
    if (!m_drawingStroke) {
        return;
    }
    m_drawingStroke = false;
    m_drawing.append(m_current);
    update();
    Q_EMIT drawingDidChange();
}

} // namespace vendara
