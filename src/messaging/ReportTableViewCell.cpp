/*
 * Builds one fixed-height row of the reports list and fills it from a prepared row content. The
 * constructor creates every label and picture once and lays them out in four columns (patient,
 * complaint, payment, appointment). Their widths, margins and spacing come from the class
 * constants that the list's header also uses, so header titles and cell columns line up. configure
 * only sets texts and pictures, so a reused cell can be filled again any number of times.
 */
#include "messaging/ReportTableViewCell.h"

#include "messaging/ReportRowContent.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>
#include <QLabel>

namespace vendara {

namespace {
// Wraps a layout in its own widget with no inner margins. A width of 0 or less leaves the width
// free, which lets the complaint column take the space the fixed columns leave.
QWidget *column(QBoxLayout *stack, int width, QWidget *parent) {
    auto *column = new QWidget(parent);
    stack->setContentsMargins(0, 0, 0, 0);
    column->setLayout(stack);
    if (width > 0) {
        column->setFixedWidth(width);
    }
    return column;
}
} // namespace

ReportTableViewCell::ReportTableViewCell(QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(RowHeight);
    reportProfileImageView = new ImageView(this);
    reportProfileImageView->setContentMode(ImageView::ContentMode::AspectFill);
    reportProfileImageView->setFixedSize(56, 56);
    // The size is fixed first, so the radius is 28, half of 56, and the picture is drawn as a
    // circle.
    reportProfileImageView->setCornerRadius(reportProfileImageView->height() / 2.0);
    reportNameLabel = styledLabel(17, QFont::DemiBold, "labelText", this);
    reportAgeLabel = styledLabel(14, QFont::Normal, "secondaryText", this);
    reportComplaintTitleLabel = captionLabel(11, this, QFont::AllUppercase);
    reportComplaintDetailLabel = styledLabel(15, QFont::Normal, "labelText", this);
    reportComplaintDetailLabel->setWordWrap(true);
    // Wrapped complaint text grows at most 42 pixels high, so longer text is cut rather than
    // pushing past RowHeight.
    reportComplaintDetailLabel->setMaximumHeight(42);
    paidViaIcon = new ImageView(this);
    paidViaIcon->setContentMode(ImageView::ContentMode::AspectFit);
    paidViaIcon->setFixedSize(22, 22);
    paidViaLabel = styledLabel(15, QFont::Normal, "labelText", this);
    reportAmountLabel = styledLabel(17, QFont::DemiBold, "labelText", this);
    reportAppointmentTimeLabel = styledLabel(15, QFont::DemiBold, "tintDarkText", this);
    mobileNumberLabel = styledLabel(14, QFont::Normal, "secondaryText", this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(SideMargin, 0, SideMargin, 0);
    row->setSpacing(Spacing);

    auto *patient = new QHBoxLayout;
    patient->setSpacing(14);
    patient->addWidget(reportProfileImageView);
    auto *identity = new QVBoxLayout;
    identity->setSpacing(4);
    // The stretches above and below centre the name and age lines vertically in the row.
    identity->addStretch();
    identity->addWidget(reportNameLabel);
    auto *age = new QHBoxLayout;
    age->setSpacing(4);
    QLabel *ageCaption = styledLabel(14, QFont::Normal, "secondaryText", this);
    ageCaption->setText(tr("Age"));
    age->addWidget(ageCaption);
    age->addWidget(reportAgeLabel);
    age->addStretch();
    identity->addLayout(age);
    identity->addStretch();
    patient->addLayout(identity, 1);
    row->addWidget(column(patient, PatientColumn, this));

    auto *complaint = new QVBoxLayout;
    complaint->setSpacing(4);
    complaint->addStretch();
    complaint->addWidget(reportComplaintTitleLabel);
    complaint->addWidget(reportComplaintDetailLabel);
    complaint->addStretch();
    // Stretch 1: this column alone absorbs changes in the row's width.
    row->addWidget(column(complaint, 0, this), 1);

    auto *payment = new QVBoxLayout;
    payment->setSpacing(4);
    payment->addStretch();
    auto *means = new QHBoxLayout;
    means->setSpacing(8);
    means->addWidget(paidViaIcon);
    means->addWidget(paidViaLabel, 1);
    payment->addLayout(means);
    payment->addWidget(reportAmountLabel);
    payment->addStretch();
    row->addWidget(column(payment, PaymentColumn, this));

    auto *appointment = new QVBoxLayout;
    appointment->setSpacing(4);
    appointment->addStretch();
    appointment->addWidget(reportAppointmentTimeLabel);
    appointment->addWidget(mobileNumberLabel);
    appointment->addStretch();
    row->addWidget(column(appointment, AppointmentColumn, this));
}

void ReportTableViewCell::configure(const ReportRowContent &content) {
    // A picture name the assets do not know falls back to "PlaceHolder", and profilePictureName
    // records the name actually used; for example, an unknown patient id gives "PlaceHolder".
    profilePictureName = Assets::exists(content.profilePicture) ? content.profilePicture
                                                                : QStringLiteral("PlaceHolder");
    reportProfileImageView->setImage(Assets::image(profilePictureName, {}));
    reportNameLabel->setText(content.name);
    reportAgeLabel->setText(content.age);
    reportComplaintTitleLabel->setText(content.complaintTitle);
    reportComplaintDetailLabel->setText(content.complaintDetail);
    // A means of payment without a picture of its own shows its name alone.
    paidViaPictureName =
        Assets::exists(content.paidViaPicture) ? content.paidViaPicture : QString();
    // When the lookup finds nothing the icon is given an empty Image, matching the empty
    // paidViaPictureName above.
    paidViaIcon->setImage(Assets::image(content.paidViaPicture).value_or(Image()));
    paidViaLabel->setText(content.paidVia);
    reportAppointmentTimeLabel->setText(content.appointmentTime);
    mobileNumberLabel->setText(content.mobileNumber);
    reportAmountLabel->setText(content.amount);
}

} // namespace vendara
