/*
 * Offers the four periods as full-height buttons in a list. A tap reports the button's title,
 * together with the symptom row it was opened for, to the delegate and then closes the picker.
 */
#include "consultation/DurationPicker.h"

#include "platform/ui/Style.h"

#include <QBoxLayout>

namespace vendara {

DurationPicker::DurationPicker(QWidget *parent)
    : ViewController(parent) {
    setObjectName(QStringLiteral("durationDropDown"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    // The button order follows `periodTitles`, so the first button is "Day".
    for (const QString &title : periodTitles()) {
        auto *button = new QPushButton(title, this);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        Style::setLook(button, "pickerChoice");
        connect(button, &QPushButton::clicked, this, [this, button] { durationClicked(button); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
}

QStringList DurationPicker::periodTitles() {
    return {QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month"),
            QStringLiteral("Year")};
}

// With no index path set the row defaults to {0, 0}. With no delegate the pick is dropped, and the
// picker is dismissed in every case.
void DurationPicker::durationClicked(QPushButton *sender) {
    if (symptomsController) {
        symptomsController->durationPeriodPicked(selectedIndexPath.value_or(IndexPath{0, 0}),
                                                 sender ? sender->text() : QString());
    }
    dismiss(true);
}

} // namespace vendara
