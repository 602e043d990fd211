#include "StepControls.h"

#include "platform/Theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vendara {

namespace {
constexpr int MenuHeight = 40;
constexpr int ArrowSize = 8;
const QColor MenuColor(0x2c, 0x2c, 0x2e);

QString outlinedButtonStyle() {
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 4px; background: white;"
               " color: %2; font-size: 18px; }"
               "QPushButton:pressed { background: %3; }"
               "QPushButton:disabled { color: %1; }")
        .arg(Theme::separator().name(), Theme::tint().name(), Theme::selection().name());
}
} // namespace

Stepper::Stepper(QWidget *parent)
    : QWidget(parent)
    , m_minus(new QPushButton(QStringLiteral("\u2212"), this))
    , m_plus(new QPushButton(QStringLiteral("+"), this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QPushButton *button : {m_minus, m_plus}) {
        button->setFixedSize(44, 30);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(outlinedButtonStyle());
        layout->addWidget(button);
    }
    m_minus->setObjectName(QStringLiteral("decrement"));
    m_plus->setObjectName(QStringLiteral("increment"));
    connect(m_minus, &QPushButton::clicked, this, [this] { stepBy(-m_step); });
    connect(m_plus, &QPushButton::clicked, this, [this] { stepBy(m_step); });
    refresh();
}

void Stepper::setValue(double value) {
    m_value = qBound(m_minimum, value, m_maximum);
    refresh();
}

void Stepper::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = qMax(minimum, maximum);
    setValue(m_value);
}

void Stepper::stepBy(double delta) {
    const double before = m_value;
    setValue(m_value + delta);
    if (m_value != before) {
        Q_EMIT valueChanged();
    }
}

void Stepper::refresh() {
    m_minus->setEnabled(m_value > m_minimum);
    m_plus->setEnabled(m_value < m_maximum);
}

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles[i], this);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(34);
        const QString corners =
            i == 0 ? QStringLiteral("border-top-left-radius: 8px; border-bottom-left-radius: 8px;")
            : i == titles.size() - 1
                ? QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;")
                : QString();
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; %2 background: white; color: %1;"
                           " font-size: 14px; font-weight: 600; padding: 0 14px; }"
                           "QPushButton:checked { background: %1; color: white; }")
                .arg(Theme::tint().name(), corners));
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    if (auto *first = m_group->button(0)) {
        first->setChecked(true);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this] { Q_EMIT valueChanged(); });
}

int SegmentedControl::selectedSegmentIndex() const {
    return m_group->checkedId();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    if (auto *button = m_group->button(index)) {
        button->setChecked(true);
    }
}

QPushButton *SegmentedControl::segment(int index) const {
    return qobject_cast<QPushButton *>(m_group->button(index));
}

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_cancel(new QPushButton(tr("Cancel"), this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->setSpacing(4);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(tr("Search medicines"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumHeight(32);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 9px;"
                       " padding: 0 10px; font-size: 15px; color: %2; }")
            .arg(Theme::groupedBackground().name(), Theme::label().name()));
    m_cancel->setObjectName(QStringLiteral("searchCancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                       " font-size: 15px; padding: 0 8px; }")
            .arg(Theme::tint().name()));
    layout->addWidget(m_field, 1);
    layout->addWidget(m_cancel);
    connect(m_field, &QLineEdit::textChanged, this, &SearchBar::textDidChange);
    connect(m_field, &QLineEdit::editingFinished, this, &SearchBar::textDidEndEditing);
    connect(m_cancel, &QPushButton::clicked, this, &SearchBar::cancelButtonClicked);
}

void SearchBar::becomeFirstResponder() {
    m_field->setFocus(Qt::OtherFocusReason);
}

void SearchBar::resignFirstResponder() {
    m_field->clearFocus();
}

OverlayLayer::OverlayLayer(QWidget *parent)
    : QWidget(parent) {}

void OverlayLayer::setShadowedPanel(QWidget *panel, qreal opacity, qreal radius) {
    m_panel = panel;
    m_opacity = opacity;
    m_radius = radius;
}

void OverlayLayer::paintEvent(QPaintEvent *) {
    if (!m_panel || !m_panel->isVisible()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSoftShadow(painter, m_panel->geometry(), 5, m_opacity, m_radius);
}

void OverlayLayer::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (tapped && rect().contains(event->position().toPoint())) {
        tapped();
    }
}

void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity,
                     qreal radius) {
    // Rings of falling alpha approximate the blur; their sum is the shadow's opacity.
    const int rings = qMax(2, qRound(radius * 3));
    const qreal total = 0.6 * opacity;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = rings; i >= 1; --i) {
        const qreal weight = 2.0 * (rings - i + 1) / (rings * (rings + 1.0));
        painter.setBrush(QColor(0, 0, 0, qBound(1, int(255 * total * weight), 255)));
        painter.drawRoundedRect(rect.adjusted(-i, -i, i, i), cornerRadius + i, cornerRadius + i);
    }
    painter.restore();
}

EditMenu::EditMenu(QWidget *window)
    : QWidget(window) {
    setObjectName(QStringLiteral("editMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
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
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: transparent; color: white; font-size: 15px;"
            " padding: 0 14px; } QPushButton:pressed { background: rgba(255,255,255,40); }"));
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
    layout->setContentsMargins(0, m_arrow == Arrow::Up ? arrowSpace : 0, 0,
                               m_arrow == Arrow::Down ? arrowSpace : 0);
    adjustSize();
    const QRect target(targetView->mapTo(window, targetRect.topLeft()), targetRect.size());
    const int w = width();
    const int h = height();
    int x = target.center().x() - w / 2;
    x = qBound(8, x, qMax(8, window->width() - w - 8));
    const int y = m_arrow == Arrow::Up ? target.bottom() + 4 : target.top() - h - 4;
    move(x, qBound(0, y, qMax(0, window->height() - h)));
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
    painter.fillPath(path.united(arrow), MenuColor);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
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
