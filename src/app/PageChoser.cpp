#include "PageChoser.h"

#include "HomePages.h"
#include "PageChoserRules.h"
#include "platform/Assets.h"
#include "platform/Theme.h"
#include "platform/ViewTag.h"

#include <QBoxLayout>
#include <QPushButton>

namespace vendara {

PageChoser::PageChoser(const QList<HomePage> &pages, QWidget *parent)
    : ViewController(parent) {
    setObjectName(QStringLiteral("PageChoser"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    // Seven pages fit the chooser's fixed height by sharing it.
    const int rowHeight =
        qBound(24, (PageChoserSide - 16) / int(qMax<qsizetype>(1, pages.size())) - 2, 44);
    for (int i = 0; i < pages.size(); ++i) {
        auto *button = new QPushButton(pages[i].name, this);
        setViewTag(button, i + 1);
        button->setObjectName(QStringLiteral("page") + QString::number(i + 1));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(rowHeight);
        if (auto icon = Assets::image(pages[i].icon)) {
            button->setIcon(icon->icon());
            button->setIconSize(QSize(rowHeight - 16, rowHeight - 16).expandedTo(QSize(14, 14)));
        }
        button->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 0 12px; "
                           "border: none; border-radius: 8px; font-size: 16px; "
                           "color: %1; background: transparent; }"
                           "QPushButton:hover, QPushButton:pressed { background: %2; }")
                .arg(Theme::label().name(), Theme::selection().name()));
        connect(button, &QPushButton::clicked, this, [this, button] { navigateTabs(button); });
        m_buttons.append(button);
        layout->addWidget(button);
    }
    layout->addStretch();
}

void PageChoser::navigateTabs(QAbstractButton *button) {
    if (pageChooser) {
        pageChooser->navigateTabs(button);
    }
    dismiss(true);
}

} // namespace vendara
