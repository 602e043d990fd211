/*
 * Builds a row of checkable push buttons, one per title, in an exclusive QButtonGroup whose ids
 * are the segment positions, so the group's checked id is the selected index. Only a user click
 * reaches valueChanged, through the group's idClicked signal.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/Style.h"

#include <QBoxLayout>
#include <QButtonGroup>

namespace vendara {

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
        Style::setLook(button, "segment");
        // The first and last buttons carry segmentEnd "first" or "last" so the sheet can round the
        // outer corners, and middle ones carry an empty string. With a single title, i == 0 wins,
        // so that button is marked "first" only.
        button->setProperty("segmentEnd", i == 0                   ? QStringLiteral("first")
                                          : i == titles.size() - 1 ? QStringLiteral("last")
                                                                   : QString());
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // Segment 0 starts checked. With no titles, button(0) is null, nothing is checked, and
    // selectedSegmentIndex returns -1.
    if (auto *first = m_group->button(0)) {
        first->setChecked(true);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this] { Q_EMIT valueChanged(); });
}

int SegmentedControl::selectedSegmentIndex() const {
    return m_group->checkedId();
}

// An index with no button is ignored. Checking a button from code does not emit idClicked, so
// valueChanged stays quiet.
void SegmentedControl::setSelectedSegmentIndex(int index) {
    if (auto *button = m_group->button(index)) {
        button->setChecked(true);
    }
}

QPushButton *SegmentedControl::segment(int index) const {
    return qobject_cast<QPushButton *>(m_group->button(index));
}

} // namespace vendara
