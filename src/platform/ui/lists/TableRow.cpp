/*
 * Implements a table row that holds one cell widget and slides it sideways to reveal swipe action
 * buttons in a child strip behind it. Press, move and release tell a tap, which selects the row
 * through the table, from a vertical drag, which is left to scrolling, and from a horizontal
 * swipe. A swipe asks the table for the pulled side's actions and builds buttons for them. On
 * release it opens, closes or performs the first action. Every movement goes through setOffset,
 * which moves the cell and shows the strip while the row is open or sliding.
 */
#include "platform/ui/lists/TableRow.h"

#include "platform/base/MainQueue.h"
#include "platform/ui/Assets.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace vendara {

namespace {
// How far a press must move sideways before it can count as a swipe.
constexpr int SwipeSlop = 10;
// Narrowest width of an action button.
constexpr int ActionMinWidth = 84;
} // namespace

TableRow::TableRow(TableView *table, QWidget *parent, IndexPath indexPath, QWidget *cell)
    : QWidget(parent)
    , m_table(table)
    , m_indexPath(indexPath)
    , m_cell(cell) {
    m_actions = new QWidget(this);
    m_actions->hide();
    cell->setParent(this);
    cell->show();
    m_slide.setDuration(220);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step moves the cell through setOffset.
    connect(&m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toInt()); });
    // The last step of a closing slide arrives while the animation still runs.
    connect(&m_slide, &QVariantAnimation::finished, this, [this] { setOffset(m_offset); });
}

void TableRow::setFrame(const QRect &frame) {
    setGeometry(frame);
    // Placed at the current offset, so an open row stays open across a new frame.
    m_cell->setGeometry(m_offset, 0, frame.width(), frame.height());
}

bool TableRow::open(TableView::Edge edge, bool animated) {
    if (!prepareActions(edge)) {
        return false;
    }
    // Trailing buttons sit at the right, so the cell slides left by their total width; leading
    // actions slide it right.
    const int target = edge == TableView::Edge::Trailing ? -actionsWidth() : actionsWidth();
    slideTo(target, animated);
    // The table closes any other row that was open.
    m_table->rowOpened(this);
    return true;
}

void TableRow::reset() {
    // Stopped first so a running slide cannot move the cell again after the reset.
    m_slide.stop();
    m_tracking = false;
    m_swiping = false;
    m_highlighted = false;
    setOffset(0);
    m_actions->hide();
    // A button may be the sender of what led here.
    for (QPushButton *button : std::as_const(m_buttons)) {
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
}

void TableRow::resizeEvent(QResizeEvent *) {
    // A row released while its cell went on to a new row (a screen that keeps its own
    // cells) must not size that cell any more.
    if (m_cell->parentWidget() == this) {
        // At the current offset, so a resize keeps an open row open.
        m_cell->setGeometry(m_offset, 0, width(), height());
    }
    layoutActions();
}

void TableRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QColor background = m_background;
    if (m_highlighted) {
        background = Theme::selection();
    }
    if (background.alpha() > 0) {
        // Filled at the cell's offset, so the background follows the cell as it slides.
        painter.fillRect(QRect(m_offset, 0, width(), height()), background);
    }
    if (m_separator) {
        // The separator starts 16 in and shifts only when the cell slides right.
        painter.fillRect(QRect(16 + qMax(0, m_offset), height() - 1, width(), 1),
                         Theme::separator());
    }
}

void TableRow::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressPos = event->globalPosition().toPoint();
    m_pressOffset = m_offset;
    m_tracking = true;
    m_swiping = false;
    m_highlighted = true;
    update();
    // Pressing any other row closes the one that is open.
    if (m_table->m_openRow && m_table->m_openRow != this) {
        m_table->hideSwipeActions();
    }
}

void TableRow::mouseMoveEvent(QMouseEvent *event) {
    if (!m_tracking) {
        return;
    }
    // Screen positions: the cell moves under the finger.
    const QPoint delta = event->globalPosition().toPoint() - m_pressPos;
    if (!m_swiping) {
        // Movement under the slop, or more vertical than horizontal, is not a swipe: (8, 3) keeps
        // waiting, (12, 15) ends tracking as a scroll, (15, 4) starts a swipe.
        if (qAbs(delta.x()) < SwipeSlop || qAbs(delta.x()) < qAbs(delta.y())) {
            if (qAbs(delta.y()) >= SwipeSlop) {
                // A vertical drag scrolls the list: it is no tap.
                m_tracking = false;
                m_highlighted = false;
                update();
            }
            return;
        }
        const int target = m_pressOffset + delta.x();
        const TableView::Edge edge =
            target < 0 ? TableView::Edge::Trailing : TableView::Edge::Leading;
        // Only a closed row asks for actions; a row that is already open keeps its side and
        // buttons. With no actions for that side the press stops being tracked.
        if (m_pressOffset == 0 && !prepareActions(edge)) {
            m_tracking = false;
            m_highlighted = false;
            update();
            return;
        }
        m_swiping = true;
        m_highlighted = false;
    }
    int offset = m_pressOffset + delta.x();
    // Only the side that was opened can be pulled.
    offset = m_edge == TableView::Edge::Trailing ? qMin(0, offset) : qMax(0, offset);
    if (!m_configuration.performsFirstActionWithFullSwipe) {
        // Without the full swipe, the cell cannot be pulled past its buttons.
        offset = qBound(-actionsWidth(), offset, actionsWidth());
    }
    setOffset(offset);
}

void TableRow::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    const bool wasSwiping = m_swiping;
    m_swiping = false;
    m_highlighted = false;
    update();
    if (!wasSwiping) {
        // A tap on an open row only closes it.
        if (m_offset != 0) {
            close(true);
            return;
        }
        // Selects only when released inside the row.
        if (rect().contains(event->position().toPoint())) {
            highlightBriefly();
            m_table->selectRow(m_indexPath);
        }
        return;
    }
    if (m_configuration.performsFirstActionWithFullSwipe && !m_configuration.actions.isEmpty() &&
        qAbs(m_offset) > width() * 0.6) {
        perform(0);
        return;
    }
    // Otherwise the row snaps: with two 84-wide buttons, pulled past 84 it opens fully, else it
    // closes.
    if (qAbs(m_offset) > actionsWidth() / 2) {
        open(m_edge, true);
    } else {
        close(true);
    }
}

int TableRow::actionsWidth() const {
    // Sum of the buttons' fixed widths; 0 before any actions are prepared.
    int total = 0;
    for (QPushButton *button : m_buttons) {
        total += button->width();
    }
    return total;
}

bool TableRow::prepareActions(TableView::Edge edge) {
    std::optional<SwipeActionsConfiguration> configuration =
        m_table->swipeActions(m_indexPath, edge);
    // On no configuration or an empty one, nothing changes: the previous buttons and side stay.
    if (!configuration || configuration->actions.isEmpty()) {
        return false;
    }
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_edge = edge;
    m_configuration = *configuration;
    for (int i = 0; i < m_configuration.actions.size(); ++i) {
        const ContextualAction &action = m_configuration.actions[i];
        auto *button = new QPushButton(m_actions);
        button->setText(action.title);
        if (!action.imageName.isEmpty()) {
            if (auto image = Assets::image(action.imageName)) {
                button->setIcon(image->icon());
                button->setIconSize(QSize(24, 24));
            }
        }
        vendara::Style::setLook(button, "swipeAction");
        // The action's own colour is data; the rest of the look is the sheet's.
        button->setStyleSheet(
            QStringLiteral("background: %1;").arg(action.effectiveBackgroundColor().name()));
        // At least ActionMinWidth wide, wider when the title or icon needs it.
        button->setFixedWidth(qMax(ActionMinWidth, button->sizeHint().width()));
        // Captures the position, so perform looks the action up in m_configuration.
        connect(button, &QPushButton::clicked, this, [this, i] { perform(i); });
        button->show();
        m_buttons.append(button);
    }
    m_actions->show();
    layoutActions();
    return true;
}

void TableRow::layoutActions() {
    // First action nearest the edge the row was pulled from.
    const int total = actionsWidth();
    m_actions->setGeometry(m_edge == TableView::Edge::Trailing ? width() - total : 0, 0, total,
                           height());
    // For the trailing side the buttons run right to left from the strip's right end, so action 0
    // touches the edge.
    int x = m_edge == TableView::Edge::Trailing ? total : 0;
    for (QPushButton *button : m_buttons) {
        if (m_edge == TableView::Edge::Trailing) {
            x -= button->width();
            button->setGeometry(x, 0, button->width(), height());
        } else {
            button->setGeometry(x, 0, button->width(), height());
            x += button->width();
        }
    }
}

void TableRow::perform(int index) {
    // A full swipe calls this with index 0 as well, so the index is checked against the actions.
    if (index >= m_configuration.actions.size()) {
        return;
    }
    // A copy, so the handler keeps a whole action even if the row rebuilds its configuration
    // meanwhile.
    const ContextualAction action = m_configuration.actions[index];
    // With no button at that index, the row itself is the source.
    QWidget *source = index < m_buttons.size() ? static_cast<QWidget *>(m_buttons[index]) : this;
    // The completion may come after the row is gone; the QPointer then makes it do nothing.
    QPointer<TableRow> self = this;
    auto completion = [self](bool) {
        if (self) {
            self->close(true);
        }
    };
    if (action.handler) {
        action.handler(action, source, completion);
    } else {
        // Without a handler the row closes at once.
        completion(false);
    }
}

void TableRow::slideTo(int target, bool animated) {
    m_slide.stop();
    if (!animated) {
        setOffset(target);
        return;
    }
    // Starts from the current offset, so a slide interrupted midway goes on from where the cell
    // is.
    m_slide.setStartValue(m_offset);
    m_slide.setEndValue(target);
    m_slide.start();
}

void TableRow::setOffset(int offset) {
    m_offset = offset;
    m_cell->move(offset, 0);
    m_actions->setVisible(offset != 0 || m_slide.state() == QAbstractAnimation::Running);
    // At rest at 0 the strip is hidden; during a closing slide it stays until the end.
    if (offset == 0 && m_slide.state() != QAbstractAnimation::Running) {
        m_actions->hide();
    }
    update();
}

void TableRow::highlightBriefly() {
    m_highlighted = true;
    update();
    QPointer<TableRow> self = this;
    // The highlight lasts 150 ms, skipped if the row is deleted first.
    MainQueue::after(150, [self] {
        if (self) {
            self->m_highlighted = false;
            self->update();
        }
    });
}
} // namespace vendara
