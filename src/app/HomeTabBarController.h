#pragma once

#include "app/PageChoser.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TabBarController.h"

class QLabel;

namespace vendara {

struct HomePage;

// The home screen: the top-level pages, switched through the page chooser opened from the
// page name at the right of the navigation bar.
class HomeTabBarController : public TabBarController,
                             public pageChoserDelegate,
                             public PopoverPresentationControllerDelegate {
    Q_OBJECT
public:
    // `pages` and `controllers` match one to one, in tab order.
    HomeTabBarController(const QList<HomePage> &pages, const QList<ViewController *> &controllers,
                         QWidget *parent = nullptr);

    QWidget *rightBarButtonItemView() const { return m_rightBarButtonItemView; }
    QWidget *pageInputView() const { return m_pageInputView; }
    QLabel *pageNameLabel() const { return m_pageNameLabel; }

    // Action of the page-name view: opens the chooser.
    void presentPickerView(QObject *sender);
    void navigateTabs(QAbstractButton *button) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QWidget *m_rightBarButtonItemView;
    QWidget *m_pageInputView;
    QLabel *m_pageNameLabel;
};

} // namespace vendara
