/*
 * Builds the home screen around the page controllers with the tab bar hidden. A navigation-bar
 * button shows the current page name with a chevron and opens a page-chooser popover. The chooser
 * is handed this controller as its pageChooser. navigateTabs, the delegate override, turns a
 * pressed button's tag into a page index through pageIndexForTag and selects that page. The name
 * label also follows selectedIndexChanged, so it changes with the selection however that selection
 * is made.
 */
#include "app/HomeTabBarController.h"

#include "app/HomePages.h"
#include "app/PageChoserRules.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

HomeTabBarController::HomeTabBarController(const QList<HomePage> &pages,
                                           const QList<ViewController *> &controllers,
                                           QWidget *parent)
    : TabBarController(parent) {
    setObjectName(QStringLiteral("HomeTabBarController"));
    // Titles are set only where both lists have an entry; extra controllers keep their own titles
    // and extra pages are ignored.
    for (int i = 0; i < controllers.size() && i < pages.size(); ++i) {
        controllers[i]->setTitle(pages[i].name);
    }
    setViewControllers(controllers);
    // The chooser replaces the tab bar.
    setTabBarHidden(true);

    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("rightBarButtonItemView"));
    button->setCursor(Qt::PointingHandCursor);
    // Wide enough for the longest page name.
    int longestName = 0;
    // Same font as the name label gets below, so the measured widths match the drawn text.
    const QFontMetrics nameMetrics(Theme::font(17, QFont::DemiBold));
    for (const HomePage &page : pages) {
        longestName = qMax(longestName, nameMetrics.horizontalAdvance(page.name));
    }
    // The sum adds the left margin 16, the spacing 8, the chevron 16, the right margin 12 and a
    // spare 4. For example, a longest name of 120 px gives max(172, 176) = 176; shorter names keep
    // the width at 172.
    button->setFixedSize(qMax(172, longestName + 16 + 8 + 16 + 12 + 4), 38);
    Style::setLook(button, "pageChooserButton");
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(16, 0, 12, 0);
    layout->setSpacing(8);
    // Starts on the first page's name. It is empty when there are no controllers, and also when
    // pages is empty, since value(0) then returns a default HomePage.
    m_pageNameLabel = new QLabel(controllers.isEmpty() ? QString() : pages.value(0).name, button);
    m_pageNameLabel->setObjectName(QStringLiteral("pageNameLabel"));
    m_pageNameLabel->setFont(Theme::font(17, QFont::DemiBold));
    Style::setLook(m_pageNameLabel, "tintText");
    // The label and the chevron let clicks through to the button beneath them.
    m_pageNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chevron = new ImageView(Assets::image(QStringLiteral("chevronDown"), {}), button);
    chevron->setContentMode(ImageView::ContentMode::AspectFit);
    chevron->setFixedSize(16, 16);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pageInputView = chevron;
    layout->addWidget(m_pageNameLabel, 1);
    layout->addWidget(chevron);
    connect(button, &QPushButton::clicked, this, [this, button] { presentPickerView(button); });
    m_rightBarButtonItemView = button;
    // The label names the page shown, also when a page brings another forward (the month
    // calendar opens the day page).
    QStringList names;
    for (const HomePage &page : pages) {
        names << page.name;
    }
    // names is a copy taken here, so the caller's list need not outlive this controller. An index
    // outside it leaves the label as it is.
    connect(this, &TabBarController::selectedIndexChanged, this, [this, names](int index) {
        if (index >= 0 && index < names.size()) {
            m_pageNameLabel->setText(names[index]);
        }
    });
}

void HomeTabBarController::viewDidLoad() {
    TabBarController::viewDidLoad();
    navigationItem().setRightBarButtonItem(m_rightBarButtonItemView);

    auto *brand = new QWidget;
    auto *layout = new QHBoxLayout(brand);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *logo = new ImageView(Assets::image(QStringLiteral("logo"), {}), brand);
    logo->setContentMode(ImageView::ContentMode::AspectFit);
    logo->setFixedSize(34, 34);
    auto *name = new QLabel(tr("Vendara Doctor"), brand);
    name->setFont(Theme::font(19, QFont::Bold));
    Style::setLook(name, "labelText");
    layout->addWidget(logo);
    layout->addWidget(name);
    navigationItem().setLeftBarButtonItem(brand);
    navigationItem().setHidesBackButton(true);
}

void HomeTabBarController::viewWillAppear(bool animated) {
    TabBarController::viewWillAppear(true);
    Q_UNUSED(animated);
    if (NavigationController *navigation = navigationController()) {
        navigation->setNavigationBarHidden(false);
        navigation->navigationBar()->setHidesShadow(true);
        navigation->navigationBar()->setShadowColor(Qt::transparent);
    }
}

void HomeTabBarController::presentPickerView(QObject *) {
    Storyboard *board = storyboard();
    ViewController *scene =
        board ? board->instantiateViewController(QStringLiteral("pageChoser")) : nullptr;
    auto *chooser = qobject_cast<PageChoser *>(scene);
    if (!chooser) {
        delete scene;
        return;
    }
    chooser->pageChooser = this;
    chooser->setModalPresentationStyle(ModalPresentationStyle::Popover);
    PopoverPresentationController *popover = chooser->popoverPresentationController();
    popover->setBackgroundColor(Qt::white);
    // A square popover of PageChoserSide, with no arrow. It is anchored to the selected page's
    // view and to a rect computed from that page's width, or to this controller's view with no
    // width when no page is selected.
    chooser->setPreferredContentSize(QSize(PageChoserSide, PageChoserSide));
    popover->setPermittedArrowDirections(PopoverPresentationController::ArrowNone);
    ViewController *page = selectedViewController();
    popover->setSourceView(page ? page->view() : view());
    popover->setSourceRect(
        pageChoserSourceRect(page ? std::optional<qreal>(page->width()) : std::nullopt));
    popover->setDelegate(this);
    present(chooser, true);
}

void HomeTabBarController::navigateTabs(QAbstractButton *button) {
    // Takes the button's tag, the current index and the page count; an empty result means the tag
    // names no page to switch to, and nothing changes.
    const std::optional<int> index =
        pageIndexForTag(viewTag(button), selectedIndex(), viewControllers().size());
    if (!index) {
        return;
    }
    setSelectedIndex(*index);
    // The label takes the pressed button's own text rather than the page table's name.
    m_pageNameLabel->setText(button->text());
}

} // namespace vendara
