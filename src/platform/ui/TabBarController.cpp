/*
 * Shows one child page at a time above a bottom bar of checkable tool buttons, one per page title.
 * The buttons sit in an exclusive group whose ids are page indices, and clicking one calls
 * setSelectedIndex. Pages are held by QPointer, so a deleted page reads as null and is skipped by
 * layout and by viewControllers.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace vendara {

TabBarController::TabBarController(QWidget *parent)
    : ViewController(parent)
    , m_tabBar(new QWidget(this))
    , m_buttons(new QButtonGroup(this)) {
    m_tabBar->setObjectName(QStringLiteral("tabBar"));
    m_tabBar->setAttribute(Qt::WA_StyledBackground);
    new QHBoxLayout(m_tabBar);
    m_buttons->setExclusive(true);
    connect(m_buttons, &QButtonGroup::idClicked, this, &TabBarController::setSelectedIndex);
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers) {
    // Old pages that are missing from the new list are detached and deleted later. Pages that
    // appear in both lists are only added again, so passing the same controllers twice does not
    // destroy them.
    for (const auto &page : m_pages) {
        if (page && !controllers.contains(page)) {
            removeChildViewController(page);
            page->deleteLater();
        }
    }
    m_pages.clear();
    for (ViewController *page : controllers) {
        m_pages.append(page);
        addChildViewController(page);
        page->setParent(this);
        page->hide();
    }
    rebuildTabBar();
    // Resetting to -1 lets setSelectedIndex(0) proceed even if page 0 was selected before. It also
    // leaves from null there, so no page receives disappearance calls; every page has just been
    // hidden.
    m_selected = -1;
    layoutPages();
    if (!m_pages.isEmpty()) {
        setSelectedIndex(0);
    }
}

QList<ViewController *> TabBarController::viewControllers() const {
    QList<ViewController *> list;
    for (const auto &page : m_pages) {
        if (page) {
            list.append(page);
        }
    }
    return list;
}

ViewController *TabBarController::selectedViewController() const {
    return m_selected >= 0 && m_selected < m_pages.size() ? m_pages[m_selected].data() : nullptr;
}

QList<ViewController *> TabBarController::appearanceChildren() const {
    if (ViewController *page = selectedViewController()) {
        return {page};
    }
    return {};
}

void TabBarController::setSelectedIndex(int index) {
    // Out-of-range indices and reselecting the current page return without a signal.
    if (index < 0 || index >= m_pages.size() || index == m_selected) {
        return;
    }
    ViewController *from = selectedViewController();
    ViewController *to = m_pages[index];
    const bool inWindow = isInWindow();
    // The page's view is loaded before it is shown, even when the controller is outside a window.
    to->loadViewIfNeeded();
    // Appearance calls run only inside a window: the will-calls come before the pages swap and the
    // did-calls after it.
    if (inWindow) {
        if (from) {
            from->beginAppearanceTransition(false, false);
        }
        to->beginAppearanceTransition(true, false);
    }
    m_selected = index;
    if (from) {
        from->hide();
    }
    layoutPages();
    to->show();
    if (auto *button = m_buttons->button(index)) {
        button->setChecked(true);
    }
    if (inWindow) {
        if (from) {
            from->endAppearanceTransition();
        }
        to->endAppearanceTransition();
    }
    Q_EMIT selectedIndexChanged(index);
}

void TabBarController::setTabBarHidden(bool hidden) {
    m_tabBarHidden = hidden;
    m_tabBar->setVisible(!hidden);
    layoutPages();
}

void TabBarController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    layoutPages();
}

void TabBarController::layoutPages() {
    // A hidden bar gets zero height and the pages take the full height. When the bar is shown on a
    // controller 600 high, the pages are 544 high and the bar starts at y 544.
    const int barHeight = m_tabBarHidden ? 0 : TabBarHeight;
    m_tabBar->setGeometry(0, height() - barHeight, width(), barHeight);
    const QRect pageRect(0, 0, width(), height() - barHeight);
    for (const auto &page : m_pages) {
        if (page) {
            page->setGeometry(pageRect);
        }
    }
}

void TabBarController::rebuildTabBar() {
    // Old buttons leave the group at once, so the new ids start again at 0; the widgets themselves
    // are deleted later.
    for (QAbstractButton *button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        button->deleteLater();
    }
    auto *layout = static_cast<QHBoxLayout *>(m_tabBar->layout());
    for (int i = 0; i < m_pages.size(); ++i) {
        auto *button = new QToolButton(m_tabBar);
        button->setText(m_pages[i]->title());
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Style::setLook(button, "tabBarButton");
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
}

} // namespace vendara
