/*
 * Builds the page-chooser popover as a column of buttons, one per home page. Each press is
 * forwarded to the delegate, and then the chooser dismisses itself.
 */
#include "app/PageChoser.h"

#include "app/HomePages.h"
#include "app/PageChoserRules.h"
#include "platform/ui/Assets.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewTag.h"

#include <QBoxLayout>
#include <QPushButton>

namespace vendara {

PageChoser::PageChoser(const QList<HomePage> &pages, QWidget *parent)
    : ViewController(parent) {
    setObjectName(QStringLiteral("PageChoser"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    // Every page fits the chooser's fixed height by sharing it.
    const int rowHeight =
        qBound(22, (PageChoserSide - 12) / int(qMax<qsizetype>(1, pages.size())), 44);
    const int iconSide = qMin(20, rowHeight - 6);
    for (int i = 0; i < pages.size(); ++i) {
        auto *button = new QPushButton(pages[i].name, this);
        // The tag is the page index plus one, the numbering that pageIndexForTag expects.
        setViewTag(button, i + 1);
        button->setObjectName(QStringLiteral("page") + QString::number(i + 1));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(rowHeight);
        if (auto icon = Assets::image(pages[i].icon)) {
            button->setIcon(icon->icon());
            button->setIconSize(QSize(iconSide, iconSide));
        }
        Style::setLook(button, "pageChoice");
        connect(button, &QPushButton::clicked, this, [this, button] { navigateTabs(button); });
        m_buttons.append(button);
        layout->addWidget(button);
    }
    layout->addStretch();
}

void PageChoser::navigateTabs(QAbstractButton *button) {
    // With no delegate set, the press only closes the chooser.
    if (pageChooser) {
        pageChooser->navigateTabs(button);
    }
    dismiss(true);
}

} // namespace vendara
