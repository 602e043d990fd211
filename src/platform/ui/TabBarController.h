#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

class QButtonGroup;

namespace vendara {

// Pages side by side, one shown at a time, with a tab bar of their titles at the bottom
// (which a screen may hide when it offers another way to switch).
class TabBarController : public ViewController {
    Q_OBJECT
public:
    static constexpr int TabBarHeight = 56;

    explicit TabBarController(QWidget *parent = nullptr);

    void setViewControllers(const QList<ViewController *> &controllers);
    QList<ViewController *> viewControllers() const;

    int selectedIndex() const { return m_selected; }
    // Out of range does nothing.
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;

    QWidget *tabBar() const { return m_tabBar; }
    bool isTabBarHidden() const { return m_tabBarHidden; }
    void setTabBarHidden(bool hidden);

Q_SIGNALS:
    void selectedIndexChanged(int index);

protected:
    QList<ViewController *> appearanceChildren() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPages();
    void rebuildTabBar();

    QList<QPointer<ViewController>> m_pages;
    QWidget *m_tabBar;
    QButtonGroup *m_buttons;
    int m_selected = -1;
    bool m_tabBarHidden = false;
};

} // namespace vendara
