#pragma once

#include "platform/ink/Drawing.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace vendara {

class ToolPicker;

// What a canvas does with the stylus: lay down ink, or erase whole strokes it touches.
struct DrawingTool {
    enum class Kind { Ink, Eraser };
    Kind kind = Kind::Ink;
    Ink ink;                  // used by Kind::Ink
    qreal eraserRadius = 8.0; // in canvas points; used by Kind::Eraser

    bool isEraser() const { return kind == Kind::Eraser; }
    static DrawingTool inking(const Ink &ink) { return {Kind::Ink, ink}; }
    static DrawingTool eraser() { return {Kind::Eraser, Ink{}}; }
    bool operator==(const DrawingTool &) const = default;
};

// Learns what a tool picker does. Observers are held weakly: one that is destroyed leaves
// the pickers it observed by itself.
class ToolPickerObserver {
public:
    virtual ~ToolPickerObserver();

    // The rectangle the picker covers changed (shown, hidden or moved).
    virtual void toolPickerFramesObscuredDidChange(ToolPicker *picker) {}
    virtual void toolPickerSelectedToolDidChange(ToolPicker *picker) {}
    virtual void toolPickerVisibilityDidChange(ToolPicker *picker) {}

private:
    friend class ToolPicker;
    std::vector<QPointer<ToolPicker>> m_observed;
};

// The floating palette of drawing tools at the bottom of a window: pen, marker, eraser, a
// few colours and widths. One per window; it shows while one of the widgets it was made
// visible for is the window's first responder and no window-wide cover (a child of the
// window with the "coversWindow" property: an alert, a sheet, a loading cover) lies above
// it, and never takes the focus itself.
//
// The first responder follows the focus as a tablet's does: a registered widget that takes
// the focus becomes it, a text input that takes it ends it (the keyboard comes instead), and
// buttons and lists that take the focus on a click leave it as it was.
class ToolPicker : public QWidget {
    Q_OBJECT
public:
    ~ToolPicker() override;

    // The picker of `window`'s top-level widget, created on first use; none for no window.
    static ToolPicker *sharedToolPickerForWindow(QWidget *window);

    // Whether the picker shows while `responder` (or a widget inside it) has the focus.
    void setVisibleForFirstResponder(bool visible, QWidget *responder);
    bool isVisibleForFirstResponder(const QWidget *responder) const;

    void addObserver(ToolPickerObserver *observer);
    void removeObserver(ToolPickerObserver *observer);

    // Whether the palette is up.
    bool isShown() const { return m_shown; }
    // The rectangle the palette covers in `view`'s coordinates, or a null rectangle when it
    // is hidden or covers nothing of the view.
    QRectF frameObscuredInView(const QWidget *view) const;

    DrawingTool selectedTool() const { return m_tool; }
    void setSelectedTool(const DrawingTool &tool);

    // Who gives or takes a registered widget's focus by hand says so (focus given inside a
    // window that is not active sends no event): `responder` becomes, or stops being, the
    // first responder.
    void responderDidBecomeFirst(QWidget *responder);
    void responderDidResign(QWidget *responder);
    QWidget *firstResponder() const { return m_firstResponder; }

    // The palette's choices, left to right.
    static QList<QColor> colors();
    static QList<qreal> penWidths();
    static QList<qreal> markerWidths();

protected:
    explicit ToolPicker(QWidget *window);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Button;
    enum class Choice { Pen, Marker, Eraser };

    void focusChanged(QWidget *from, QWidget *to);
    QWidget *registeredResponderHolding(QWidget *widget) const;
    // A window-wide cover ("coversWindow") is stacked above the responder.
    bool isCovered(const QWidget *responder) const;
    void updateVisibility();
    void choose(Choice choice);
    void chooseColor(int index);
    void chooseWidth(int index);
    void placeInWindow();
    void setShown(bool shown);
    void refreshButtons();
    QRect barRect() const;
    template <typename Call> void notify(Call call);

    QWidget *m_window;
    QList<QPointer<QWidget>> m_responders;
    QPointer<QWidget> m_firstResponder;
    std::vector<ToolPickerObserver *> m_observers;
    DrawingTool m_tool;
    Ink m_lastInk[2]; // the pen's and the marker's, kept across switches
    Choice m_lastInkChoice = Choice::Pen;
    QList<Button *> m_toolButtons;
    QList<Button *> m_colorButtons;
    QList<Button *> m_widthButtons;
    bool m_shown = false;
};

} // namespace vendara
