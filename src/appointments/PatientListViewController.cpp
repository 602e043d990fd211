/*
 * Lists the checked-in patients handed in through dataSourceArray, in a popover with a count
 * header and a Close button. dataSourceArray must be filled before the view loads: viewDidLoad
 * writes the count into the title once and reloads the table, and cellForRow builds each row fresh
 * from it. Choosing a row dismisses the list without animation and then passes that appointment to
 * patientChosen.
 */
#include "appointments/PatientListViewController.h"

#include "appointments/AppointmentPresentation.h"
#include "platform/ui/Assets.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/CachedImageView.h"
#include "views/PopoverChrome.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

// The placeholder photo is set at construction, so a patient without an image address keeps it.
waitingPatientCell::waitingPatientCell(QWidget *parent)
    : QWidget(parent)
    , patientProfileImage(
          new CachedImageView(Assets::image(QStringLiteral("PlaceHolder"), {}), this))
    , patientNameLabel(new QLabel(this))
    , inTimeLabel(new QLabel(this)) {
    patientProfileImage->setFixedSize(52, 52);
    patientProfileImage->setContentMode(ImageView::ContentMode::AspectFill);
    patientNameLabel->setFont(Theme::font(17, QFont::DemiBold));
    Style::setLook(patientNameLabel, "labelText");
    inTimeLabel->setFont(Theme::font(14));
    Style::setLook(inTimeLabel, "secondaryText");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(14);
    layout->addWidget(patientProfileImage);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch();
    texts->addWidget(patientNameLabel);
    texts->addWidget(inTimeLabel);
    texts->addStretch();
    layout->addLayout(texts, 1);
}

PatientListViewController::PatientListViewController(QWidget *parent)
    : ViewController(parent)
    , patientTableView(new TableView(TableView::Style::Plain, this))
    , headerView(new QWidget(this))
    , headerTitle(new QLabel(headerView))
    , closeButton(popoverButton(tr("Close"), false)) {
    headerView->setFixedHeight(60);
    auto *header = new QHBoxLayout(headerView);
    header->setContentsMargins(20, 0, 16, 0);
    headerTitle->setFont(Theme::font(19, QFont::DemiBold));
    Style::setLook(headerTitle, "labelText");
    header->addWidget(headerTitle, 1);
    header->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, this, [this] { closePopUp(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerView);
    patientTableView->setFrameShape(QFrame::NoFrame);
    patientTableView->setDataSource(this);
    patientTableView->setDelegate(this);
    layout->addWidget(patientTableView, 1);
}

void PatientListViewController::viewDidLoad() {
    patientTableView->setTableFooterView(new QWidget);
    // The count is written once here and does not follow later changes to dataSourceArray.
    headerTitle->setText(QStringLiteral("Waiting Patients (%1)").arg(dataSourceArray.size()));
    // The formatter must exist before reloadData, because every cellForRow call formats a check-in
    // time with it.
    timeFormatter = std::make_unique<DateFormatter>(QStringLiteral("hh:mm a"));
    patientTableView->reloadData();
}

int PatientListViewController::numberOfRows(int) {
    return int(dataSourceArray.size());
}

QWidget *PatientListViewController::cellForRow(const IndexPath &indexPath) {
    // This relies on the table asking only for rows below numberOfRows.
    const CloudAppointmentData &patient = *dataSourceArray.at(indexPath.row);
    const QDateTime now = QDateTime::currentDateTime();
    auto *cell = new waitingPatientCell;
    // The name reads as the first name with minutesWaiting's text in brackets, and both labels use
    // the same now.
    cell->patientNameLabel->setText(patient.patientFirstName.value_or(QString()) +
                                    QStringLiteral(" (") +
                                    minutesWaiting(patient.checkedInTime, now) + QLatin1Char(')'));
    // A missing check-in time shows the current time, formatted as "hh:mm a".
    cell->inTimeLabel->setText(QStringLiteral("In time - ") +
                               timeFormatter->string(patient.checkedInTime.value_or(now)) +
                               QLatin1Char(' '));
    if (!patient.patientImage.value_or(QString()).isEmpty()) {
        cell->patientProfileImage->loadImageFromAddress(*patient.patientImage);
    }
    // 52 / 2 gives a 26-pixel radius, which turns the square photo into a circle.
    cell->patientProfileImage->setCornerRadius(cell->patientProfileImage->width() / 2.0);
    return cell;
}

void PatientListViewController::didSelectRow(const IndexPath &indexPath) {
    // Rows outside the list are ignored, so no dismissal happens for them.
    if (indexPath.row < 0 || indexPath.row >= dataSourceArray.size()) {
        return;
    }
    const CloudAppointmentDataRef patient = dataSourceArray.at(indexPath.row);
    // Whoever chose is told once the list is gone, so the details open over the day view.
    auto chosen = patientChosen;
    dismiss(false, [chosen, patient] {
        if (chosen) {
            chosen(patient);
        }
    });
}

void PatientListViewController::closePopUp() {
    // Closes without animation and without calling patientChosen.
    dismiss(false);
}

} // namespace vendara
