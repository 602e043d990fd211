/*
 * Implements a floating command bar that is a child of a window. shared() reuses the window's
 * direct child named editMenu or creates one, and setMenuItems() rebuilds one button per item.
 * showMenu() sizes the bar and places it against a rectangle of another view. paintEvent draws a
 * rounded bar plus an arrow at m_arrowX. Set the arrow direction before showMenu, since the
 * margins and the vertical position depend on it.
 */
#include "platform/ui/EditMenu.h"
#include "platform/ui/Style.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vendara {

namespace {
constexpr int MenuHeight = 40;
constexpr int ArrowSize = 8;
const QColor MenuColor(0x2c, 0x2c, 0x2e);
} // namespace

EditMenu::EditMenu(QWidget *window)
    : QWidget(window) {
    setObjectName(QStringLiteral("editMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    // The filter sees mouse presses in every widget of the application, not only in this menu.
    qApp->installEventFilter(this);
}

EditMenu *EditMenu::shared(QWidget *window) {
    if (auto *menu =
            window->findChild<EditMenu *>(QStringLiteral("editMenu"), Qt::FindDirectChildrenOnly)) {
        return menu;
    }
    return new EditMenu(window);
}

void EditMenu::setMenuItems(const QList<Item> &items) {
    m_items = items;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QPushButton(items[i].title, this);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(52);
        button->setFixedHeight(MenuHeight);
        Style::setLook(button, "editMenuItem");
        // The lambda captures the index and reads the action from m_items at click time. Hiding
        // comes before the action, so the action may show the menu again.
        connect(button, &QPushButton::clicked, this, [this, i] {
            const auto action = m_items.value(i).action;
            hideMenu();
            if (action) {
                action();
            }
        });
        layout->addWidget(button);
        m_buttons.append(button);
    }
}

void EditMenu::showMenu(const QRect &targetRect, QWidget *targetView) {
    QWidget *window = parentWidget();
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    const int arrowSpace = ArrowSize;
    // The arrow's side gets ArrowSize of margin so the buttons sit on the bar, not on the arrow.
    layout->setContentsMargins(0, m_arrow == Arrow::Up ? arrowSpace : 0, 0,
                               m_arrow == Arrow::Down ? arrowSpace : 0);
    adjustSize();
    const QRect target(targetView->mapTo(window, targetRect.topLeft()), targetRect.size());
    const int w = width();
    const int h = height();
    int x = target.center().x() - w / 2;
    // Keeps 8 px from both window edges. When the menu is wider than the window, the upper bound
    // falls to 8 and the menu pins to x = 8.
    x = qBound(8, x, qMax(8, window->width() - w - 8));
    // With the arrow up the menu sits 4 px below the target; with the arrow down it sits 4 px
    // above it.
    const int y = m_arrow == Arrow::Up ? target.bottom() + 4 : target.top() - h - 4;
    move(x, qBound(0, y, qMax(0, window->height() - h)));
    // The arrow points at the target's centre but stays 12 px inside each end of the bar: a target
    // centre at 100 with x = 60 gives 40.
    m_arrowX = qBound(12, target.center().x() - x, w - 12);
    show();
    raise();
}

void EditMenu::hideMenu() {
    hide();
}

void EditMenu::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = m_arrow == Arrow::Up ? QRectF(0, ArrowSize, width(), height() - ArrowSize)
                                            : QRectF(0, 0, width(), height() - ArrowSize);
    QPainterPath path;
    path.addRoundedRect(bar, 8, 8);
    QPainterPath arrow;
    if (m_arrow == Arrow::Up) {
        arrow.moveTo(m_arrowX - ArrowSize, ArrowSize + 1);
        arrow.lineTo(m_arrowX, 0);
        arrow.lineTo(m_arrowX + ArrowSize, ArrowSize + 1);
    } else {
        arrow.moveTo(m_arrowX - ArrowSize, height() - ArrowSize - 1);
        arrow.lineTo(m_arrowX, height());
        arrow.lineTo(m_arrowX + ArrowSize, height() - ArrowSize - 1);
    }
    arrow.closeSubpath();
    // Uniting the paths fills the bar and the arrow as one shape, with no seam between them.
    painter.fillPath(path.united(arrow), MenuColor);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
    // Draws a faint divider at the left edge of every button after the first.
    for (int i = 1; i < m_buttons.size(); ++i) {
        const int x = m_buttons[i]->x();
        painter.drawLine(QPointF(x + 0.5, bar.top() + 8), QPointF(x + 0.5, bar.bottom() - 8));
    }
}

bool EditMenu::eventFilter(QObject *watched, QEvent *event) {
    // A tap anywhere else closes the menu, as the platform's does.
    if (isVisible() && event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != this && !isAncestorOf(widget)) {
            hideMenu();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vendara
