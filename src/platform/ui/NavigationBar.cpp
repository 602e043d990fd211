/*
 * Lays out a back button, the item's left and right widgets, and a centred title (a label or the
 * item's title view) by hand. setItem() moves the change signal to the new item and calls
 * refresh(). refresh() hides the old widgets the new item does not reuse, reparents and shows the
 * new ones, then runs layoutItems(), which resizes also trigger. QPointer members turn null when a
 * shown widget is deleted.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vendara {

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
    , m_back(new QPushButton(this))
    , m_title(new QLabel(this)) {
    setAttribute(Qt::WA_StyledBackground);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    Style::setLook(m_back, "navigationBack");
    connect(m_back, &QPushButton::clicked, this, &NavigationBar::backRequested);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Theme::font(17, QFont::DemiBold));
    Style::setLook(m_title, "labelText");
    m_back->hide();
}

void NavigationBar::setItem(NavigationItem *item, bool showsBack, const QString &backTitle) {
    if (m_item) {
        // Only the old item's connections to this bar are cut, so its changed signal no longer
        // refreshes the bar.
        disconnect(m_item, nullptr, this, nullptr);
    }
    m_item = item;
    m_showsBack = showsBack;
    // A chevron precedes the back title, and an empty title falls back to the translated "Back".
    m_back->setText(QStringLiteral("\u2039 ") + (backTitle.isEmpty() ? tr("Back") : backTitle));
    if (item) {
        connect(item, &NavigationItem::changed, this, &NavigationBar::refresh);
    }
    refresh();
}

void NavigationBar::refresh() {
    for (QWidget *shown : {m_shownTitleView.data(), m_shownLeft.data(), m_shownRight.data()}) {
        // A widget the current item still uses is not hidden, only to be shown again below.
        if (shown &&
            (!m_item || (shown != m_item->titleView() && shown != m_item->leftBarButtonItem() &&
                         shown != m_item->rightBarButtonItem()))) {
            shown->hide();
        }
    }
    m_shownTitleView = m_item ? m_item->titleView() : nullptr;
    m_shownLeft = m_item ? m_item->leftBarButtonItem() : nullptr;
    m_shownRight = m_item ? m_item->rightBarButtonItem() : nullptr;
    for (QWidget *shown : {m_shownTitleView.data(), m_shownLeft.data(), m_shownRight.data()}) {
        if (shown) {
            // Reparenting puts the item's widgets inside the bar, so setGeometry works in bar
            // coordinates.
            shown->setParent(this);
            shown->show();
        }
    }
    m_title->setText(m_item ? m_item->title() : QString());
    m_title->setVisible(!m_shownTitleView);
    m_back->setVisible(m_showsBack && m_item && !m_item->hidesBackButton());
    layoutItems();
}

void NavigationBar::layoutItems() {
    constexpr int Margin = 16;
    const int h = height();
    int left = Margin;
    if (m_back->isVisible()) {
        const int w = m_back->sizeHint().width() + 8;
        // The back button spans the full bar height and is 8 px wider than its hint, starting 8 px
        // from the left edge.
        m_back->setGeometry(left - 8, 0, w, h);
        left += w;
    }
    if (m_shownLeft) {
        const QSize size = m_shownLeft->sizeHint().boundedTo(QSize(width() / 3, h));
        m_shownLeft->setGeometry(left, (h - size.height()) / 2, size.width(), size.height());
        left += size.width() + 8;
    }
    int right = width() - Margin;
    if (m_shownRight) {
        // The right widget keeps its current size unless that size is empty or taller than the
        // bar. In that case its hint is used, capped at a third of the width.
        QSize size = m_shownRight->size();
        if (size.isEmpty() || size.height() > h) {
            size = m_shownRight->sizeHint().boundedTo(QSize(width() / 3, h));
        }
        m_shownRight->setGeometry(right - size.width(), (h - size.height()) / 2, size.width(),
                                  size.height());
        right -= size.width() + 8;
    }
    // The title stays centred on the bar while it fits between the items.
    const int half = qMax(0, qMin(width() / 2 - left, right - width() / 2));
    const QRect titleRect(width() / 2 - half, 0, 2 * half, h);
    if (m_shownTitleView) {
        const QSize size = m_shownTitleView->sizeHint().boundedTo(titleRect.size());
        m_shownTitleView->setGeometry(titleRect.center().x() - size.width() / 2,
                                      (h - size.height()) / 2, size.width(), size.height());
    }
    m_title->setGeometry(titleRect);
}

void NavigationBar::setHidesShadow(bool hides) {
    m_hidesShadow = hides;
    update();
}

void NavigationBar::setShadowColor(const QColor &color) {
    m_shadowColor = color;
    update();
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::barBackground());
    if (!m_hidesShadow && m_shadowColor.alpha() > 0) {
        painter.fillRect(QRect(0, height() - 1, width(), 1), m_shadowColor);
    }
}

void NavigationBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

} // namespace vendara
