/*
 * Shows the appointment's diagnoses above two number fields and, on OK, passes the parsed amount
 * and discount to the day view once the popover has closed. The constructor builds the title bar,
 * the diagnosis caption and label, a two-column grid of captions over fields, and a right-aligned
 * Cancel/OK row, and routes both buttons to closePopOver. selectedObject must be set before the
 * view loads, because viewDidLoad reads it. dayViewController must be set before a button is
 * pressed, because closePopOver reads it.
 */
#include "appointments/EstimatePopOverController.h"

#include "appointments/AppointmentPresentation.h"
#include "appointments/DayViewControllerAsDelegate.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/PopoverChrome.h"

#include <QBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace vendara {

namespace {
// The digits hint only shapes the on-screen keyboard and does not restrict typing, so closePopOver
// reads every field through wholeNumber.
QLineEdit *numberField(const QString &placeholder) {
    auto *field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setFont(Theme::font(18));
    field->setFixedHeight(48);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    Style::setLook(field, "estimateField");
    return field;
}
} // namespace

EstimatePopOverController::EstimatePopOverController(QWidget *parent)
    : ViewController(parent)
    , diagnosisLabel(new QLabel(tr("No diagnosis recorded")))
    , estimateAmountField(numberField(tr("Amount")))
    , discountPercentageField(numberField(tr("Discount %")))
    , cancelButton(popoverButton(tr("Cancel"), false))
    , okButton(popoverButton(tr("OK"), true)) {
    // closePopOver tells the buttons apart by this property, and only tag 1 opens the estimate.
    cancelButton->setProperty("tag", 0);
    okButton->setProperty("tag", 1);
    diagnosisLabel->setFont(Theme::font(17));
    diagnosisLabel->setWordWrap(true);
    Style::setLook(diagnosisLabel, "labelText");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 24);
    layout->setSpacing(0);
    layout->addWidget(popoverTitleBar(tr("Estimate"), nullptr, nullptr, this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(28, 4, 28, 0);
    body->setSpacing(8);
    body->addWidget(popoverCaption(tr("DIAGNOSIS")));
    body->addWidget(diagnosisLabel);
    body->addSpacing(12);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(20);
    fields->setVerticalSpacing(8);
    fields->addWidget(popoverCaption(tr("ESTIMATE AMOUNT")), 0, 0);
    fields->addWidget(popoverCaption(tr("DISCOUNT (%)")), 0, 1);
    fields->addWidget(estimateAmountField, 1, 0);
    fields->addWidget(discountPercentageField, 1, 1);
    body->addLayout(fields);
    body->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    for (QPushButton *button : {cancelButton, okButton}) {
        connect(button, &QPushButton::clicked, this, [this, button] { closePopOver(button); });
    }
}

void EstimatePopOverController::viewDidLoad() {
    // If there is no selected object, or its diagnosis list is missing or empty, the label keeps
    // its "No diagnosis recorded" text.
    if (selectedObject && selectedObject->diagnosis && !selectedObject->diagnosis->empty()) {
        diagnosisLabel->setText(joinedDiagnosisNames(*selectedObject->diagnosis));
    }
}

qint64 EstimatePopOverController::wholeNumber(const QString &text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern rejects empty text, spaces, decimals and separators before conversion. Digits
    // too many for qint64 pass the pattern but fail toLongLong, so "99999999999999999999" also
    // gives 0.
    if (!whole.match(text).hasMatch()) {
        return 0;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

void EstimatePopOverController::closePopOver(QAbstractButton *button) {
    const qint64 amount = wholeNumber(estimateAmountField->text());
    const qint64 discount = wholeNumber(discountPercentageField->text());
    // Both fields are parsed and captured by value before dismissing, so the completion never
    // touches the widgets. On Cancel the values are simply dropped.
    const bool confirmed = button->property("tag").toInt() == 1;
    DayViewControllerAsDelegate *delegate = dayViewController;
    dismiss(true, [confirmed, delegate, amount, discount] {
        // A null dayViewController makes OK behave like Cancel.
        if (confirmed && delegate) {
            delegate->openEstimation(amount, discount);
        }
    });
}

} // namespace vendara
