/*
 * Shows one appointment's patient as four fixed table rows (header, details, booking description
 * and report thumbnails), with a pinned bar underneath that holds the Start Consultation button.
 * The constructor builds every row widget once into m_rows in Row order. fill copies the stored
 * appointment into the labels and rebuilds the report strip, and heightForRow collapses rows that
 * have nothing to show. setAppointment must come before the view loads, because only viewDidLoad
 * calls fill. The button starts the "symptoms" segue, and prepare hands the same appointment to
 * its destination.
 */
#include "appointments/PatientDetailsTableViewController.h"

#include "appointments/AppointmentPresentation.h"
#include "platform/ui/Assets.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegueSender.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/CachedImageView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace vendara {

namespace {
// Every value label wraps and can be selected with the mouse, so long addresses or symptom lists
// wrap onto more lines instead of being cut off, and their text can be copied.
QLabel *text(int size, QFont::Weight weight, const char *look) {
    auto *label = new QLabel;
    label->setFont(Theme::font(size, weight));
    Style::setLook(label, look);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *caption(const QString &title) {
    QLabel *label = text(12, QFont::DemiBold, "secondaryText");
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    label->setText(title);
    return label;
}

// A caption over its value.
QWidget *field(const QString &title, QLabel *value) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption(title));
    layout->addWidget(value);
    return box;
}

// Margins are set on the layout after it is installed. The reports row later replaces them to drop
// its top and bottom margins.
QWidget *card(QLayout *content) {
    auto *row = new QWidget;
    row->setLayout(content);
    content->setContentsMargins(28, 18, 28, 18);
    return row;
}

const QString PlaceHolder = QStringLiteral("PlaceHolder");
constexpr int ThumbnailWidth = 170;
constexpr int ThumbnailHeight = 220;
} // namespace

reportItem::reportItem(QWidget *parent)
    : QWidget(parent)
    , reportThumbnailImageView(new CachedImageView(this)) {
    setFixedSize(ThumbnailWidth, ThumbnailHeight);
    reportThumbnailImageView->setContentMode(ImageView::ContentMode::AspectFill);
    reportThumbnailImageView->setCornerRadius(8);
    reportThumbnailImageView->setGeometry(rect());
    Style::setLook(this, "reportThumbnail");
}

// Members are initialised in declaration order, so lastVisitedLabel already exists when field
// wraps it into lastVisitedStack.
PatientDetailsTableViewController::PatientDetailsTableViewController(QWidget *parent)
    : TableViewController(TableView::Style::InsetGrouped, parent)
    , profileImageView(new CachedImageView)
    , reportCollectionView(new QScrollArea)
    , nameLabel(text(26, QFont::DemiBold, "labelText"))
    , complaintLabel(text(17, QFont::Normal, "labelText"))
    , durationLabel(text(17, QFont::DemiBold, "tintDarkText"))
    , lastVisitedLabel(text(17, QFont::Normal, "labelText"))
    , addressLabel(text(17, QFont::Normal, "labelText"))
    , severityLabel(text(17, QFont::Normal, "labelText"))
    , symptomsLabel(text(17, QFont::Normal, "labelText"))
    , descriptionLabel(text(17, QFont::Normal, "labelText"))
    , lastVisitedStack(field(tr("LAST VISIT"), lastVisitedLabel))
    , startConsultationButton(new QPushButton(tr("Start Consultation")))
    , startConsultationHintLabel(text(14, QFont::Normal, "secondaryText"))
    , m_startBar(new QWidget(this)) {
    setTitle(tr("Patient Details"));

    // Photo, name, complaint, time and last visit.
    auto *header = new QHBoxLayout;
    header->setSpacing(24);
    profileImageView->setFixedSize(120, 120);
    profileImageView->setContentMode(ImageView::ContentMode::AspectFill);
    header->addWidget(profileImageView, 0, Qt::AlignTop);
    auto *identity = new QVBoxLayout;
    identity->setSpacing(10);
    identity->addWidget(nameLabel);
    identity->addWidget(field(tr("COMPLAINT / DIAGNOSIS"), complaintLabel));
    auto *when = new QHBoxLayout;
    when->setSpacing(40);
    when->addWidget(field(tr("APPOINTMENT"), durationLabel));
    when->addWidget(lastVisitedStack);
    when->addStretch();
    identity->addLayout(when);
    header->addLayout(identity, 1);
    // Rows are appended in the order of the Row enum, HeaderRow first. cellForRow looks rows up by
    // that index, so adding or reordering a row means changing both.
    m_rows.append(card(header));

    // Address, severity, symptoms.
    auto *details = new QGridLayout;
    details->setHorizontalSpacing(40);
    details->setVerticalSpacing(16);
    details->addWidget(field(tr("ADDRESS"), addressLabel), 0, 0);
    details->addWidget(field(tr("SEVERITY"), severityLabel), 0, 1);
    details->addWidget(field(tr("SYMPTOMS"), symptomsLabel), 1, 0, 1, 2);
    details->setColumnStretch(0, 3);
    details->setColumnStretch(1, 1);
    m_rows.append(card(details));

    auto *description = new QVBoxLayout;
    description->addWidget(field(tr("BOOKING DESCRIPTION"), descriptionLabel));
    m_rows.append(card(description));

    auto *reports = new QVBoxLayout;
    reports->setSpacing(10);
    reports->addWidget(caption(tr("CLINICAL REPORTS")));
    reportCollectionView->setFrameShape(QFrame::NoFrame);
    // With resizing off, the strip keeps the width of all its thumbnails and scrolls sideways
    // instead of squeezing them.
    reportCollectionView->setWidgetResizable(false);
    reportCollectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 220-pixel thumbnails plus the strip's 2-pixel top and bottom margins make 224, so
    // nothing is clipped and the vertical scroll bar can stay off.
    reportCollectionView->setFixedHeight(ThumbnailHeight + 4);
    Style::setLook(reportCollectionView, "clearPanel");
    reports->addWidget(reportCollectionView);
    QWidget *reportsRow = card(reports);
    reportsRow->layout()->setContentsMargins(28, 0, 28, 0);
    m_rows.append(reportsRow);

    // The bar is a direct child of the controller, not a table row, and resizeEvent places it
    // under the table.
    m_startBar->setAutoFillBackground(true);
    QPalette bar = m_startBar->palette();
    bar.setColor(QPalette::Window, Theme::barBackground());
    m_startBar->setPalette(bar);
    auto *start = new QVBoxLayout(m_startBar);
    start->setContentsMargins(28, 14, 28, 12);
    start->setSpacing(6);
    startConsultationButton->setFixedHeight(50);
    startConsultationButton->setMinimumWidth(260);
    startConsultationButton->setFont(Theme::font(17, QFont::DemiBold));
    startConsultationButton->setCursor(Qt::PointingHandCursor);
    Style::setLook(startConsultationButton, "startConsultationButton");
    start->addWidget(startConsultationButton, 0, Qt::AlignHCenter);
    startConsultationHintLabel->setAlignment(Qt::AlignHCenter);
    startConsultationHintLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    start->addWidget(startConsultationHintLabel);
    QSizePolicy keepPlace = startConsultationHintLabel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true); // the button does not jump when it appears
    startConsultationHintLabel->setSizePolicy(keepPlace);
    auto *rule = new QWidget(m_startBar);
    rule->setAutoFillBackground(true);
    QPalette line = rule->palette();
    line.setColor(QPalette::Window, Theme::separator());
    rule->setPalette(line);
    // This draws a 1-pixel line across the bar's top edge. The 4000 width is clipped to the bar,
    // so the line spans any window width without being resized.
    rule->setGeometry(0, 0, 4000, 1);
    connect(startConsultationButton, &QPushButton::clicked, this, [this] { startConsultatioin(); });
}

void PatientDetailsTableViewController::setAppointment(const CloudAppointmentData &appointment) {
    // This only stores a copy. The labels are filled from it when the view loads.
    appointmentDetails = std::make_shared<CloudAppointmentData>(appointment);
}

void PatientDetailsTableViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController()) {
        NavigationBar *bar = navigation->navigationBar();
        bar->setHidesShadow(false);
        bar->setShadowColor(QColor(211, 211, 211, int(0.8 * 255)));
    }
}

void PatientDetailsTableViewController::viewDidLoad() {
    // fill runs before the base viewDidLoad, so the labels and the report strip already hold this
    // appointment when the base class does its loading.
    fill();
    TableViewController::viewDidLoad();
}

void PatientDetailsTableViewController::fill() {
    if (!appointmentDetails) {
        return;
    }
    const CloudAppointmentData &a = *appointmentDetails;
    const QString photo = a.patientImage.value_or(PlaceHolder);
    // A missing photo falls back to PlaceHolder through value_or, and an empty address gets the
    // same asset.
    if (photo == PlaceHolder || photo.isEmpty()) {
        profileImageView->setImage(Assets::image(PlaceHolder, {}));
    } else {
        profileImageView->loadImageFromAddress(photo);
    }
    // Half the width makes the 120-pixel square a circle with a 60-pixel radius.
    profileImageView->setCornerRadius(profileImageView->width() / 2.0);
    nameLabel->setText(patientNameWithGender(a));
    lastVisitedStack->setHidden(a.lastVisitDate.value_or(QString()).isEmpty());
    lastVisitedLabel->setText(a.lastVisitDate.value_or(QString()));
    durationLabel->setText(a.appointmentTime.value_or(QString()));
    const QString address = a.patientAddress.value_or(QString());
    // A missing or empty street address falls back to the patient's area, and a missing severity
    // shows 0.
    addressLabel->setText(!address.isEmpty() ? address : a.patientArea.value_or(QString()));
    severityLabel->setText(QString::number(a.severity.value_or(0)));
    const std::vector<Diagnosis> diagnoses = a.diagnosis.value_or(std::vector<Diagnosis>{});
    // Diagnosis names are shown once any exist; until then the complaint shows the booked region.
    complaintLabel->setText(!diagnoses.empty() ? joinedDiagnosisNames(diagnoses)
                                               : a.region.value_or(QString()));
    symptomsLabel->setText(joinedSymptoms(a.patientSymptoms));
    descriptionLabel->setText(a.appointmentInformation.value_or(QString()));
    // Only appointment status 3 enables the button. The hint shows only while the button is
    // disabled and startConsultationHint returns a text for the status.
    startConsultationButton->setEnabled(a.appointmentStatus == 3);
    const std::optional<QString> hint = startConsultationHint(a.appointmentStatus);
    startConsultationHintLabel->setText(hint.value_or(QString()));
    startConsultationHintLabel->setHidden(!hint || startConsultationButton->isEnabled());

    // Report thumbnails, each loaded through the shared picture cache.
    auto *strip = new QWidget;
    auto *items = new QHBoxLayout(strip);
    items->setContentsMargins(0, 2, 0, 2);
    items->setSpacing(14);
    // Each fill builds a new strip and a new list. setWidget below destroys the previous strip
    // along with its thumbnails, so the old pointers must not be kept.
    m_reportItems.clear();
    for (const QString &address : a.clinicalReports.value_or(QStringList())) {
        auto *item = new reportItem;
        item->reportThumbnailImageView->loadImageFromAddress(address);
        items->addWidget(item);
        m_reportItems.append(item);
    }
    // A missing or empty report list shows the "No clinical reports" label in place of thumbnails.
    if (m_reportItems.isEmpty()) {
        QLabel *none = text(15, QFont::Normal, "secondaryText");
        none->setText(tr("No clinical reports"));
        items->addWidget(none, 0, Qt::AlignTop);
    }
    items->addStretch();
    // adjustSize fixes the strip at its content size, which is needed because the scroll area does
    // not resize it.
    strip->adjustSize();
    reportCollectionView->setWidget(strip);
}

void PatientDetailsTableViewController::resizeEvent(QResizeEvent *event) {
    TableViewController::resizeEvent(event);
    const int barHeight = m_startBar->sizeHint().height();
    // The table takes the height left above the bar. In an 800-pixel-tall view with a 90-pixel
    // bar, the table covers 0 to 710 and the bar 710 to 800.
    tableView()->setGeometry(0, 0, width(), height() - barHeight);
    m_startBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

int PatientDetailsTableViewController::numberOfRows(int) {
    return RowCount;
}

QWidget *PatientDetailsTableViewController::cellForRow(const IndexPath &indexPath) {
    // Fixed rows: the table shows the same widgets on every reload.
    QWidget *row = m_rows.value(indexPath.row);
    // An index outside m_rows gets an empty widget instead of a null cell.
    return row ? row : new QWidget;
}

qreal PatientDetailsTableViewController::heightForRow(const IndexPath &indexPath) {
    const CloudAppointmentData empty;
    // Before an appointment is set, a default-constructed one stands in, so the description row
    // collapses to 0.
    const CloudAppointmentData &a = appointmentDetails ? *appointmentDetails : empty;
    if (indexPath.row == DescriptionRow) {
        return a.appointmentInformation.value_or(QString()).isEmpty() ? 0 : AutomaticDimension;
    }
    if (indexPath.row == ReportsRow) {
        // Only a present but empty report list collapses the row. A missing list keeps the 260
        // height, and there the strip shows its "No clinical reports" label.
        return a.clinicalReports && a.clinicalReports->isEmpty() ? 0 : 260;
    }
    return AutomaticDimension;
}

void PatientDetailsTableViewController::startConsultatioin() {
    // The shared appointment travels inside the sender object, and prepare unwraps it for the
    // destination.
    SegueSender<CloudAppointmentDataRef> sender(appointmentDetails);
    performSegue(QStringLiteral("symptoms"), &sender);
}

void PatientDetailsTableViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void PatientDetailsTableViewController::prepare(const StoryboardSegue &segue, QObject *sender) {
    if (segue.identifier() != QLatin1String("symptoms")) {
        return;
    }
    const auto *appointment = segueSenderValue<CloudAppointmentDataRef>(sender);
    // Nothing is handed over unless the destination accepts appointments, the sender carries a
    // value and that value is non-null. The destination receives the appointment itself, not the
    // shared reference.
    if (auto *symptoms = dynamic_cast<AppointmentReceiver *>(segue.destination());
        symptoms && appointment && *appointment) {
        symptoms->setAppointment(**appointment);
    }
}

} // namespace vendara
