#include "consultation/SelectedDrugCell1.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"

namespace vendara {

namespace {
QPushButton *slotButton(QWidget *container) {
    auto *button = new QPushButton(container);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // Border of width 1 in the tertiary label colour, corner radius 4.
    Style::setLook(button, "drugDoseButton");
    return button;
}
} // namespace

SelectedDrugCell1::SelectedDrugCell1(QWidget *parent)
    : QWidget(parent)
    , drugNameLabel(new QLabel(this))
    , deleteButton(makeAccessoryButton(QStringLiteral("deleteCell"))) {
    drugNameLabel->setObjectName(QStringLiteral("drugNameLabel"));
    drugNameLabel->setFont(Theme::font(16));
    drugNameLabel->setWordWrap(true);
    Style::setLook(drugNameLabel, "labelText");
    QPushButton **buttons[] = {&morningButton, &afterNoonButton, &eveningButton,
                               &nightButton,   &foodTypeButton,  &courseTypeButton};
    const char *names[] = {"morningButton", "afterNoonButton", "eveningButton",
                           "nightButton",   "foodTypeButton",  "courseTypeButton"};
    for (int i = 0; i < 6; ++i) {
        auto *container = new QWidget(this);
        // Slots 1 to 4 are the times of day; the food and course containers have none.
        setViewTag(container, i < 4 ? i + 1 : 0);
        *buttons[i] = slotButton(container);
        (*buttons[i])->setObjectName(QLatin1String(names[i]));
        m_containers.append(container);
    }
    courseTypeButton->setCursor(Qt::ArrowCursor);
    deleteButton->setParent(this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
}

QList<int> SelectedDrugCell1::columnLefts(int width) {
    // From the right: course, food, then night back to morning.
    int x = width - AccessoryWidth - CourseWidth;
    QList<int> lefts{x};
    x -= Gap + FoodWidth;
    lefts.prepend(x);
    for (int i = 0; i < 4; ++i) {
        x -= Gap + QuantityWidth;
        lefts.prepend(x);
    }
    return lefts;
}

void SelectedDrugCell1::resizeEvent(QResizeEvent *) {
    const int h = height();
    const QList<int> lefts = columnLefts(width());
    const int widths[] = {QuantityWidth, QuantityWidth, QuantityWidth,
                          QuantityWidth, FoodWidth,     CourseWidth};
    for (int i = 0; i < 6; ++i) {
        // The button fills its container, so its frame starts at the container's origin.
        m_containers[i]->setGeometry(lefts[i], (h - 32) / 2, widths[i], 32);
        m_containers[i]->findChild<QPushButton *>()->setGeometry(0, 0, widths[i], 32);
    }
    drugNameLabel->setGeometry(20, 0, qMax(0, lefts[0] - 28), h);
    deleteButton->setGeometry(accessoryFrame(size()));
}

} // namespace vendara
