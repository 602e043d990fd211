/*
 * Declares a QWidget drawing surface that owns its Drawing and the stroke in progress. Its public
 * operations mirror those of the shared canvas so step code can call either one. Strokes are kept
 * in a 768-wide coordinate space scaled to the widget's width.
 */
#pragma once

// A plain drawing surface with the operations of the shared canvas, used while views/ has
// no canvas yet.
#include "platform/Drawing.h"

#include <QWidget>

namespace vendara {

class ScribbleSpace : public QWidget {
    Q_OBJECT
public:
    explicit ScribbleSpace(QWidget *parent = nullptr);

    // The reference stays valid only while this widget lives and until the next setDrawing or
    // finished stroke.
    const Drawing &drawing() const { return m_drawing; }
    void setDrawing(const Drawing &drawing);
    void setAllowsFingerDrawing(bool allows) { m_fingerDrawing = allows; }
    bool allowsFingerDrawing() const { return m_fingerDrawing; }
    void setAlwaysBounceVertical(bool) {}
    void becomeFirstResponder() { setFocus(Qt::OtherFocusReason); }
    void appear(QWidget *stepView, bool fingerDrawing);
    // Affects only strokes started later; a stroke already in progress still completes.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

Q_SIGNALS:
    void drawingDidChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A 384-wide widget gives 0.5, so stored points are drawn at half size.
    qreal zoom() const { return width() / 768.0; }

    Drawing m_drawing;
    Stroke m_current;
    bool m_drawingStroke = false;
    bool m_fingerDrawing = false;
    bool m_readOnly = false;
};

} // namespace vendara
