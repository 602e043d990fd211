/*
 * Puts a floating palette bar over a window with pen, marker and eraser buttons, five colour
 * swatches and three width buttons, and keeps it shown only while a registered responder holds the
 * window's focus and no visible child marked "coversWindow" is stacked above that responder. Focus
 * changes, the responder hooks and event filters on the window and its children all funnel into
 * updateVisibility, which calls setShown and placeInWindow and tells observers when the bar
 * appears, goes or moves. Every choice goes through setSelectedTool, which remembers the last ink
 * of each kind, repaints the buttons and notifies observers. Picker and observer each hold a list
 * of the other, and each destructor unhooks itself from the other side.
 */
#include "platform/ui/ink/ToolPicker.h"

#include "platform/ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vendara {

namespace {

// The widget is this much larger than the bar on every side; barRect takes it off again, and
// paintEvent draws the shadow rings in that room.
constexpr int ShadowMargin = 12; // room around the bar for its shadow
constexpr int BarHeight = 60;
constexpr int BarPadding = 16;
constexpr int GapToWindowBottom = 16;
constexpr int ToolWidth = 40;
constexpr int SwatchSize = 36;
constexpr int WidthButtonSize = 36;
// The layout adds GroupGap minus the spacing already added after a group's last button, so
// neighbouring groups are exactly 25 pixels apart, and paintEvent puts each separator 12.5 pixels
// before a group's first button.
constexpr int GroupGap = 25; // a separator sits in the middle

// Only disabled colours change, to 35% of their own alpha: an opaque colour (alpha 1.0) becomes
// 0.35.
QColor dimmed(QColor color, bool enabled) {
    if (!enabled) {
        color.setAlphaF(color.alphaF() * 0.35);
    }
    return color;
}

// A standing pen, marker or eraser, raised when chosen; the bar's bottom edge cuts it off.
void paintTool(QPainter &p, const QRectF &r, int which, const QColor &ink, bool chosen) {
    p.setRenderHint(QPainter::Antialiasing);
    // Unchosen tools are drawn 12 pixels lower, so the chosen one stands higher. Every body runs 8
    // pixels past r.bottom(), so the button's bottom edge, which is the bar's bottom edge, cuts it
    // off.
    const qreal lift = chosen ? 0 : 12;
    const qreal cx = r.center().x();
    const qreal top = r.top() + 4 + lift;
    const QColor outline(0xb8, 0xb8, 0xbe);
    p.setPen(QPen(outline, 1));
    // `which` is the tool button's index: 0 pen, 1 marker, 2 eraser.
    if (which == 2) { // eraser: a white block with a rose end
        const QRectF body(cx - 9, top, 18, r.bottom() - top + 8);
        QPainterPath shape;
        shape.addRoundedRect(body, 5, 5);
        p.setBrush(Qt::white);
        p.drawPath(shape);
        p.save();
        // The rose end and the line under it are clipped to the rounded shape so they follow its
        // corners, and the outline is stroked again afterwards so the fills don't cover it.
        p.setClipPath(shape);
        p.fillRect(QRectF(body.left(), body.top(), body.width(), 12), QColor(0xf2, 0x9f, 0xa6));
        p.fillRect(QRectF(body.left(), body.top() + 12, body.width(), 1.5), outline);
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        return;
    }
    const bool marker = which == 1;
    const qreal half = marker ? 9 : 7;
    // The shoulder is where the tip meets the body: 12 pixels below the top for the chisel marker,
    // 16 for the longer pointed pen.
    const qreal shoulder = top + (marker ? 12 : 16);
    QPainterPath body;
    body.moveTo(cx - half, r.bottom() + 8);
    body.lineTo(cx - half, shoulder);
    body.lineTo(cx + half, shoulder);
    body.lineTo(cx + half, r.bottom() + 8);
    p.setBrush(Qt::white);
    p.drawPath(body);
    // A band of the ink's colour round the body.
    QColor band = ink;
    if (marker) {
        // A marker's band is drawn at 0.55 alpha; a pen's keeps the ink's own alpha.
        band.setAlphaF(0.55);
    }
    p.fillRect(QRectF(cx - half + 0.5, shoulder + 8, 2 * half - 1, 6), band);
    QPainterPath tip;
    if (marker) { // a chisel tip
        tip.moveTo(cx - half, shoulder);
        tip.lineTo(cx - 4, top + 1);
        tip.lineTo(cx + 4, top - 2);
        tip.lineTo(cx + half, shoulder);
    } else {
        tip.moveTo(cx - half, shoulder);
        tip.lineTo(cx, top - 2);
        tip.lineTo(cx + half, shoulder);
    }
    tip.closeSubpath();
    p.setBrush(QColor(0xf4, 0xe3, 0xc8));
    p.drawPath(tip);
    // The lead or felt takes the ink's colour.
    p.save();
    p.setClipPath(tip);
    // A clipped fill over the top 6 (marker) or 7 (pen) pixels of the tip gives only the point the
    // ink's colour.
    p.fillRect(QRectF(cx - half, top - 3, 2 * half, marker ? 6 : 7), band);
    p.restore();
}

} // namespace

// A palette button drawn by a function; it never takes the focus from the canvas.
class ToolPicker::Button : public QAbstractButton {
public:
    using Paint = std::function<void(QPainter &, const QRectF &, bool chosen, bool enabled)>;
    // The paint function gets the `chosen` and `looksEnabled` flags; `looksEnabled` changes only
    // the drawing, so a dimmed button still takes clicks.
    Button(const QString &name, QSize size, Paint paint, QWidget *parent)
        : QAbstractButton(parent)
        , m_paint(std::move(paint)) {
        setObjectName(name);
        setAccessibleName(name);
        // With no focus policy a click leaves the keyboard focus, and with it the picker's first
        // responder, where it was.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }
    // Both flags are set by refreshButtons and read only at paint time, so they show on screen
    // after update().
    bool chosen = false;
    bool looksEnabled = true;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, QRectF(rect()), chosen, looksEnabled);
    }

private:
    Paint m_paint;
};

ToolPickerObserver::~ToolPickerObserver() {
    // The list is moved out first because removeObserver erases from m_observed while this loop
    // runs; QPointer skips pickers that are already gone.
    const auto observed = std::move(m_observed);
    m_observed.clear();
    for (const QPointer<ToolPicker> &picker : observed) {
        if (picker) {
            picker->removeObserver(this);
        }
    }
}

// The order matches the colour button names in the constructor, and chooseColor indexes this list
// by button position.
QList<QColor> ToolPicker::colors() {
    return {QColor(0x1c, 0x1c, 0x1e), QColor(0x1f, 0x5f, 0xd6), QColor(0xd9, 0x30, 0x25),
            QColor(0x2a, 0x9a, 0x48), QColor(0xf0, 0x8a, 0x00)};
}

// Width buttons index this list or markerWidths by position, picked by the ink's kind: button 1
// means 3.0 with a pen and 14.0 with a marker.
QList<qreal> ToolPicker::penWidths() {
    return {1.5, 3.0, 6.0};
}

QList<qreal> ToolPicker::markerWidths() {
    return {8.0, 14.0, 22.0};
}

ToolPicker::ToolPicker(QWidget *window)
    : QWidget(window)
    , m_window(window) {
    setObjectName(QStringLiteral("toolPicker"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // m_lastInk[0] holds the pen's last ink and m_lastInk[1] the marker's; they start as black
    // medium and orange medium, and the pen is the initial tool.
    m_lastInk[0] = Ink{Ink::Kind::Pen, colors()[0], penWidths()[1]};
    m_lastInk[1] = Ink{Ink::Kind::Marker, colors()[4], markerWidths()[1]};
    m_tool = DrawingTool::inking(m_lastInk[0]);

    const QStringList toolNames = {QStringLiteral("pen"), QStringLiteral("marker"),
                                   QStringLiteral("eraser")};
    // The loop index is also the Choice passed to choose and the `which` given to paintTool.
    for (int i = 0; i < 3; ++i) {
        auto *button = new Button(
            toolNames[i], QSize(ToolWidth, BarHeight),
            [this, i](QPainter &p, const QRectF &r, bool chosen, bool) {
                // The pen and marker buttons show the colour of their kind's last ink; the eraser
                // gets the pen's colour, which paintTool doesn't use for it.
                const QColor ink = m_lastInk[i == 1 ? 1 : 0].color;
                paintTool(p, r, i, ink, chosen);
            },
            this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { choose(Choice(i)); });
        m_toolButtons.append(button);
    }
    const QStringList colorNames = {QStringLiteral("black"), QStringLiteral("blue"),
                                    QStringLiteral("red"), QStringLiteral("green"),
                                    QStringLiteral("orange")};
    for (int i = 0; i < colors().size(); ++i) {
        const QColor color = colors()[i];
        auto *button = new Button(
            QStringLiteral("color-") + colorNames[i], QSize(SwatchSize, SwatchSize),
            [color](QPainter &p, const QRectF &r, bool chosen, bool enabled) {
                const QPointF c = r.center();
                if (chosen && enabled) {
                    p.setPen(QPen(color, 2));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(c, 15, 15);
                }
                p.setPen(Qt::NoPen);
                p.setBrush(dimmed(color, enabled));
                p.drawEllipse(c, 11, 11);
            },
            this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { chooseColor(i); });
        m_colorButtons.append(button);
    }
    const QStringList widthNames = {QStringLiteral("width-thin"), QStringLiteral("width-medium"),
                                    QStringLiteral("width-thick")};
    for (int i = 0; i < 3; ++i) {
        // Dot diameters are 4, 8.5 and 13 for thin, medium and thick, whatever the actual widths
        // are.
        const qreal dot = 4 + 4.5 * i;
        auto *button = new Button(
            widthNames[i], QSize(WidthButtonSize, WidthButtonSize),
            [this, dot](QPainter &p, const QRectF &r, bool chosen, bool enabled) {
                if (chosen && enabled) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(Theme::selection());
                    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 8, 8);
                }
                // The dots take the current ink's colour, or the label colour while the eraser is
                // chosen.
                QColor color = m_tool.isEraser() ? Theme::label() : m_tool.ink.color;
                p.setPen(Qt::NoPen);
                p.setBrush(dimmed(color, enabled));
                p.drawEllipse(r.center(), dot / 2, dot / 2);
            },
            this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { chooseWidth(i); });
        m_widthButtons.append(button);
    }

    // Left to right: tools | colours | widths, centred vertically in the bar (tools stand on
    // its bottom edge).
    int x = ShadowMargin + BarPadding;
    const int barTop = ShadowMargin;
    for (Button *button : m_toolButtons) {
        button->move(x, barTop);
        x += ToolWidth + 8;
    }
    // Worked layout: tools start at x 28 and end at 164; after the loop x is 172, and 172 + 17 =
    // 189 puts the first swatch 25 past the last tool. Swatches end at 377 and widths start at
    // 402; the widths end at 518, x becomes 534 (BarPadding past them), and the widget is 546 by
    // 84.
    x += GroupGap - 8;
    for (Button *button : m_colorButtons) {
        button->move(x, barTop + (BarHeight - SwatchSize) / 2);
        x += SwatchSize + 2;
    }
    x += GroupGap - 2;
    for (Button *button : m_widthButtons) {
        button->move(x, barTop + (BarHeight - WidthButtonSize) / 2);
        x += WidthButtonSize + 4;
    }
    x += BarPadding - 4;
    setFixedSize(x + ShadowMargin, BarHeight + 2 * ShadowMargin);
    refreshButtons();

    // The bar starts hidden; updateVisibility shows it once a registered responder holds the
    // focus.
    hide();
    // The window filter catches ChildAdded, ChildRemoved and Resize; the filters on the children
    // make their Show, Hide and z-order changes call updateVisibility.
    m_window->installEventFilter(this);
    // Covers already over the window, as the ones that come later.
    for (QObject *child : m_window->children()) {
        if (child != this && child->isWidgetType()) {
            child->installEventFilter(this);
        }
    }
    // Focus changes in any window arrive here; focusChanged ignores those outside m_window.
    connect(qApp, &QApplication::focusChanged, this, &ToolPicker::focusChanged);
}

ToolPicker::~ToolPicker() {
    for (ToolPickerObserver *observer : m_observers) {
        std::erase_if(observer->m_observed,
                      [this](const QPointer<ToolPicker> &picker) { return picker == this; });
    }
}

// One picker per top-level window: an existing direct child is reused, otherwise a new one is
// created with the top-level window as its Qt parent.
ToolPicker *ToolPicker::sharedToolPickerForWindow(QWidget *window) {
    if (!window) {
        return nullptr;
    }
    QWidget *topLevel = window->window();
    if (auto *existing = topLevel->findChild<ToolPicker *>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new ToolPicker(topLevel);
}

// Registering installs the event filter and a destroyed handler, and makes the responder first at
// once if the window's focus already lies in it; unregistering removes both. Repeat calls change
// nothing but still re-run updateVisibility.
void ToolPicker::setVisibleForFirstResponder(bool visible, QWidget *responder) {
    if (!responder) {
        return;
    }
    const bool known = m_responders.contains(responder);
    if (visible && !known) {
        m_responders.append(responder);
        responder->installEventFilter(this);
        // A widget says it is destroyed early in its destructor, before weak pointers clear.
        connect(responder, &QObject::destroyed, this, [this](QObject *gone) {
            // Compared against the raw pointer because the QPointer entries have not cleared yet
            // at this point.
            m_responders.removeIf([gone](const QPointer<QWidget> &r) { return r == gone; });
            if (m_firstResponder == gone) {
                m_firstResponder = nullptr;
            }
            updateVisibility();
        });
        QWidget *focus = m_window->focusWidget();
        if (focus && (focus == responder || responder->isAncestorOf(focus))) {
            m_firstResponder = responder;
        }
    } else if (!visible && known) {
        m_responders.removeAll(responder);
        responder->removeEventFilter(this);
        // Drops every connection from this responder's destroyed signal to this picker.
        disconnect(responder, &QObject::destroyed, this, nullptr);
    }
    updateVisibility();
}

bool ToolPicker::isVisibleForFirstResponder(const QWidget *responder) const {
    for (const QPointer<QWidget> &candidate : m_responders) {
        if (candidate == responder) {
            return true;
        }
    }
    return false;
}

// Null and already-registered observers are ignored; otherwise both sides record the link.
void ToolPicker::addObserver(ToolPickerObserver *observer) {
    if (!observer ||
        std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
        return;
    }
    m_observers.push_back(observer);
    observer->m_observed.emplace_back(this);
}

// Unlinks both sides; removing an observer that was never added changes nothing.
void ToolPicker::removeObserver(ToolPickerObserver *observer) {
    std::erase(m_observers, observer);
    std::erase_if(observer->m_observed,
                  [this](const QPointer<ToolPicker> &picker) { return picker == this; });
}

template <typename Call> void ToolPicker::notify(Call call) {
    // An observer may leave (or be destroyed) while others are told.
    const auto observers = m_observers;
    for (ToolPickerObserver *observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
            call(observer);
        }
    }
}

QRect ToolPicker::barRect() const {
    return rect().adjusted(ShadowMargin, ShadowMargin, -ShadowMargin, -ShadowMargin);
}

// Empty while hidden, for a null view, or when the bar misses the view. The bar's top-left is
// mapped through window coordinates when the view shares the window and through global coordinates
// otherwise, then clipped to the view.
QRectF ToolPicker::frameObscuredInView(const QWidget *view) const {
    if (!m_shown || !view) {
        return {};
    }
    const QRect bar = barRect();
    QRectF covered;
    if (view->window() == m_window) {
        covered =
            QRectF(QRect(view->mapFrom(m_window, mapTo(m_window, bar.topLeft())), bar.size()));
    } else {
        covered = QRectF(QRect(view->mapFromGlobal(mapToGlobal(bar.topLeft())), bar.size()));
    }
    covered = covered.intersected(QRectF(view->rect()));
    return covered.isEmpty() ? QRectF() : covered;
}

void ToolPicker::setSelectedTool(const DrawingTool &tool) {
    // An equal tool changes nothing and tells no one.
    if (tool == m_tool) {
        return;
    }
    m_tool = tool;
    // Pen and marker choices are remembered per kind, together with which kind came last, so the
    // eraser can hand the ink back.
    if (!tool.isEraser()) {
        const int which = tool.ink.kind == Ink::Kind::Marker ? 1 : 0;
        m_lastInk[which] = tool.ink;
        m_lastInkChoice = Choice(which);
    }
    refreshButtons();
    notify([this](ToolPickerObserver *o) { o->toolPickerSelectedToolDidChange(this); });
}

void ToolPicker::choose(Choice choice) {
    // Both branches carry the current eraserRadius over into the new tool.
    if (choice == Choice::Eraser) {
        DrawingTool eraser = DrawingTool::eraser();
        eraser.eraserRadius = m_tool.eraserRadius;
        setSelectedTool(eraser);
        return;
    }
    DrawingTool tool = DrawingTool::inking(m_lastInk[int(choice)]);
    tool.eraserRadius = m_tool.eraserRadius;
    setSelectedTool(tool);
}

void ToolPicker::chooseColor(int index) {
    // With the eraser in hand a colour takes up the last ink again.
    Ink ink = m_tool.isEraser() ? m_lastInk[int(m_lastInkChoice)] : m_tool.ink;
    ink.color = colors()[index];
    setSelectedTool(DrawingTool::inking(ink));
}

void ToolPicker::chooseWidth(int index) {
    Ink ink = m_tool.isEraser() ? m_lastInk[int(m_lastInkChoice)] : m_tool.ink;
    // The index picks from the current kind's list: index 2 with a marker gives 22.0.
    ink.width = (ink.kind == Ink::Kind::Marker ? markerWidths() : penWidths())[index];
    setSelectedTool(DrawingTool::inking(ink));
}

void ToolPicker::refreshButtons() {
    const bool eraser = m_tool.isEraser();
    const int toolIndex = eraser ? 2 : (m_tool.ink.kind == Ink::Kind::Marker ? 1 : 0);
    for (int i = 0; i < m_toolButtons.size(); ++i) {
        m_toolButtons[i]->chosen = i == toolIndex;
    }
    for (int i = 0; i < m_colorButtons.size(); ++i) {
        // Colours match exactly, so a colour outside the palette leaves no swatch chosen; widths
        // use qFuzzyCompare.
        m_colorButtons[i]->chosen = !eraser && colors()[i] == m_tool.ink.color;
        m_colorButtons[i]->looksEnabled = !eraser;
    }
    const auto widths = m_tool.ink.kind == Ink::Kind::Marker ? markerWidths() : penWidths();
    for (int i = 0; i < m_widthButtons.size(); ++i) {
        m_widthButtons[i]->chosen = !eraser && qFuzzyCompare(widths[i], m_tool.ink.width);
        m_widthButtons[i]->looksEnabled = !eraser;
    }
    // Every button is repainted, because the tool and width buttons draw from the current and last
    // inks as well as from their flags.
    for (QWidget *button : findChildren<Button *>()) {
        button->update();
    }
}

// Returns the first registered responder, in registration order, that is the widget or contains
// it.
QWidget *ToolPicker::registeredResponderHolding(QWidget *widget) const {
    for (const QPointer<QWidget> &responder : m_responders) {
        if (responder && (responder == widget || responder->isAncestorOf(widget))) {
            return responder;
        }
    }
    return nullptr;
}

void ToolPicker::focusChanged(QWidget *, QWidget *to) {
    // Focus leaving the window (another window, or the application) changes nothing here.
    if (!to || to->window() != m_window) {
        return;
    }
    // Focus in a registered responder makes it first; focus on a widget that takes text input
    // drops the first responder; focus on any other widget keeps it.
    if (QWidget *responder = registeredResponderHolding(to)) {
        m_firstResponder = responder;
    } else if (to->testAttribute(Qt::WA_InputMethodEnabled)) {
        m_firstResponder = nullptr;
    }
    updateVisibility();
}

void ToolPicker::responderDidBecomeFirst(QWidget *responder) {
    m_firstResponder = responder;
    updateVisibility();
}

void ToolPicker::responderDidResign(QWidget *responder) {
    if (m_firstResponder == responder) {
        m_firstResponder = nullptr;
    }
    updateVisibility();
}

bool ToolPicker::isCovered(const QWidget *responder) const {
    // The window's own child the responder lives in, then whatever is stacked above it.
    const QWidget *holder = responder;
    // Climbs to the window's direct child holding the responder; when there is none, `from` is -1
    // and every child is checked.
    while (holder && holder->parentWidget() != m_window) {
        holder = holder->parentWidget();
    }
    const QObjectList &stack = m_window->children(); // bottom to top
    const qsizetype from = holder ? stack.indexOf(holder) : -1;
    for (qsizetype i = from + 1; i < stack.size(); ++i) {
        auto *widget = qobject_cast<QWidget *>(stack[i]);
        // Only a visible child stacked above the holder and carrying a true "coversWindow"
        // property hides the bar.
        if (widget && widget != this && widget->isVisible() &&
            widget->property("coversWindow").toBool()) {
            return true;
        }
    }
    return false;
}

void ToolPicker::updateVisibility() {
    // Drops entries whose responder has been destroyed.
    m_responders.removeAll(nullptr);
    // Under an alert, a sheet or a loading cover the palette goes with the focus it follows,
    // and comes back with it.
    const bool shown = m_firstResponder && m_firstResponder->isVisible() &&
                       registeredResponderHolding(m_firstResponder) == m_firstResponder &&
                       !isCovered(m_firstResponder);
    // Placement is redone here only while the bar stays shown; setShown places it when it first
    // appears.
    if (shown && m_shown) {
        // Another responder may sit elsewhere in the window.
        const QPoint before = pos();
        placeInWindow();
        if (pos() != before) {
            notify([this](ToolPickerObserver *o) { o->toolPickerFramesObscuredDidChange(this); });
        }
    }
    setShown(shown);
}

void ToolPicker::setShown(bool shown) {
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    if (shown) {
        placeInWindow();
        raise();
        show();
    } else {
        hide();
    }
    // Observers hear of visibility first and then of the covered frames, which become empty while
    // hidden.
    notify([this](ToolPickerObserver *o) { o->toolPickerVisibilityDidChange(this); });
    notify([this](ToolPickerObserver *o) { o->toolPickerFramesObscuredDidChange(this); });
}

void ToolPicker::placeInWindow() {
    // In the middle of the window, or, when the first responder is wide enough to hold it,
    // under the responder's middle: it covers the drawing area and not what lies beside it.
    const QSize window = m_window->size();
    int centre = window.width() / 2;
    if (m_firstResponder && m_firstResponder->window() == m_window &&
        m_firstResponder->width() >= barRect().width()) {
        const QRect responder(m_firstResponder->mapTo(m_window, QPoint(0, 0)),
                              m_firstResponder->size());
        centre = responder.center().x();
    }
    // Clamped so the bar stays inside the window, or at x 0 when it is wider. Window 1000 wide,
    // picker 546, centre 500: x = 227.
    const int x = qBound(0, centre - width() / 2, qMax(0, window.width() - width()));
    // The bar's bottom sits GapToWindowBottom above the window's bottom: in an 800-high window y
    // is 712, and the bar runs from 724 to 784.
    move(x, window.height() - GapToWindowBottom - BarHeight - ShadowMargin);
}

// Returns false in every case, so watched widgets still get all their events.
bool ToolPicker::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::ChildAdded) {
            // Covers over the window come and go as its children.
            auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
            if (child && child != this) {
                child->installEventFilter(this);
            }
        } else if (event->type() == QEvent::ChildRemoved) {
            updateVisibility();
        }
        // Position follows a resize even while hidden; observers are told only when the shown bar
        // moved.
        if (event->type() == QEvent::Resize) {
            const QPoint before = pos();
            placeInWindow();
            if (m_shown && pos() != before) {
                notify(
                    [this](ToolPickerObserver *o) { o->toolPickerFramesObscuredDidChange(this); });
            }
        }
        return false;
    }
    // A first responder that goes out of sight takes the palette with it; a cover that shows
    // or goes, too.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
        event->type() == QEvent::ZOrderChange) {
        updateVisibility();
    }
    return false;
}

void ToolPicker::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(barRect());
    const qreal radius = 16;
    // A soft shadow: rings of falling alpha, a little lower than the bar.
    p.setPen(Qt::NoPen);
    // Twelve rings of alpha 3 pile up, so the shadow is darkest next to the bar and fades outward;
    // each ring sits 3 pixels lower than the bar.
    for (int i = ShadowMargin; i > 0; --i) {
        p.setBrush(QColor(0, 0, 0, 3));
        p.drawRoundedRect(bar.adjusted(-i, -i + 3, i, i + 3), radius + i, radius + i);
    }
    QPainterPath shape;
    shape.addRoundedRect(bar, radius, radius);
    p.fillPath(shape, Theme::barBackground());
    p.setPen(QPen(Theme::separator(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // Separators between the groups.
    for (QWidget *first : {static_cast<QWidget *>(m_colorButtons.first()),
                           static_cast<QWidget *>(m_widthButtons.first())}) {
        // Each separator lies in the middle of the 25-pixel gap before its group's first button;
        // the extra 0.5 puts the 1-pixel line on a pixel's centre.
        const qreal x = first->x() - GroupGap / 2.0 + 0.5;
        p.drawLine(QPointF(x, bar.top() + 16), QPointF(x, bar.bottom() - 16));
    }
}

} // namespace vendara
