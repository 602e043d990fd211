/*
 * Builds a fixed-height appointment row and fills it from CloudAppointmentData. The constructor
 * creates the widgets and places them in one horizontal row of mostly fixed-width columns; the
 * complaint column takes whatever width is left. configure sets every widget from the record
 * through the presentation helpers. fitComplaintDetail cuts the complaint text to DetailLines
 * lines with an ellipsis, and resizeEvent re-runs the layout and the fitting because the cut
 * depends on the label's current width.
 */
#include "appointments/AppointmentTableViewCell.h"

#include "appointments/AppointmentPresentation.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewAlpha.h"
#include "views/CachedImageView.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

namespace vendara {

namespace {
QLabel *caption(const QString &text, QWidget *parent) {
    QLabel *caption = captionLabel(11, parent);
    caption->setText(text);
    return caption;
}

QPushButton *iconButton(const QString &image, const QString &tooltip, QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setIcon(Assets::image(image, {}).icon());
    button->setIconSize(QSize(26, 26));
    button->setFixedSize(40, 40);
    button->setFlat(true);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    Style::setLook(button, "roundIconButton");
    return button;
}
} // namespace

AppointmentTableViewCell::AppointmentTableViewCell(QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(RowHeight);

    flagButton = new QPushButton(this);
    flagButton->setCheckable(true);
    flagButton->setFocusPolicy(Qt::NoFocus);
    flagButton->setFixedSize(28, 28);
    QIcon flag;
    // The Off pixmap shows an unflagged appointment and the On pixmap a flagged one. Both are
    // rendered at 40x40 and drawn at the 20x20 icon size.
    flag.addPixmap(Assets::image(QStringLiteral("flagIcon"), {}).pixmap(QSize(40, 40)),
                   QIcon::Normal, QIcon::Off);
    flag.addPixmap(Assets::image(QStringLiteral("flagIconSelected"), {}).pixmap(QSize(40, 40)),
                   QIcon::Normal, QIcon::On);
    flagButton->setIcon(flag);
    flagButton->setIconSize(QSize(20, 20));
    // Being checkable lets the icon follow isFlagged. Because the button ignores the mouse, clicks
    // go through to the row instead of toggling the flag.
    flagButton->setAttribute(Qt::WA_TransparentForMouseEvents); // shows, does not toggle
    Style::setLook(flagButton, "bareButton");

    profileImageView = new CachedImageView(Assets::image(QStringLiteral("PlaceHolder"), {}), this);
    profileImageView->setContentMode(ImageView::ContentMode::AspectFill);
    profileImageView->setFixedSize(64, 64);

    nameLabel = styledLabel(17, QFont::DemiBold, "labelText", this);
    ageLabel = styledLabel(14, QFont::Normal, "secondaryText", this);
    complaintTitleLabel = caption(QString(), this);
    complaintDetailLabel = styledLabel(15, QFont::Normal, "labelText", this);
    complaintDetailLabel->setWordWrap(true);
    // Right under its caption, never pushed down by height the row's layout has to spare.
    complaintDetailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy detailPolicy = complaintDetailLabel->sizePolicy();
    // Maximum means the label never grows beyond its size hint, so it stays directly under its
    // caption.
    detailPolicy.setVerticalPolicy(QSizePolicy::Maximum);
    complaintDetailLabel->setSizePolicy(detailPolicy);
    // Up to three lines fit in the row under the caption; longer texts are cut to them.
    complaintDetailLabel->setMaximumHeight(DetailLines *
                                           complaintDetailLabel->fontMetrics().lineSpacing());
    appointmentTimeLabel = styledLabel(15, QFont::DemiBold, "tintDarkText", this);

    showNoteButton = iconButton(QStringLiteral("notesIcon"), tr("Notes"), this);
    // Hidden without notes, keeping its place so that the rows' columns line up.
    QSizePolicy keepPlace = showNoteButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    showNoteButton->setSizePolicy(keepPlace);
    previousHistoryButton = iconButton(QStringLiteral("historyIcon"), tr("Previous history"), this);

    dueAmountStackView = new QWidget(this);
    auto *due = new QVBoxLayout(dueAmountStackView);
    due->setContentsMargins(0, 0, 0, 0);
    due->setSpacing(2);
    // Caption over amount in the middle of the row, level with the other columns.
    due->addStretch();
    due->addWidget(caption(tr("DUE"), dueAmountStackView));
    dueAmountLabel = styledLabel(15, QFont::DemiBold, "destructiveText", dueAmountStackView);
    due->addWidget(dueAmountLabel);
    due->addStretch();
    // The fixed width keeps the amount column the same width in every row.
    dueAmountStackView->setFixedWidth(110);

    patientCategoryImageView = new ImageView(this);
    patientCategoryImageView->setContentMode(ImageView::ContentMode::AspectFit);
    patientCategoryImageView->setFixedSize(32, 32);
    patientCategoryImageView->setToolTip(tr("Case category"));
    appointmentStatusImageView = new ImageView(this);
    appointmentStatusImageView->setContentMode(ImageView::ContentMode::AspectFit);
    appointmentStatusImageView->setFixedSize(32, 32);
    appointmentStatusImageView->setToolTip(tr("Appointment state"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(14);
    row->addWidget(flagButton, 0, Qt::AlignTop);
    row->addWidget(profileImageView);

    auto *patient = new QVBoxLayout;
    patient->setSpacing(4);
    patient->addStretch();
    patient->addWidget(nameLabel);
    auto *age = new QHBoxLayout;
    age->setSpacing(4);
    age->addWidget(styledLabel(14, QFont::Normal, "secondaryText", this));
    // The "Age" caption has no member pointer. It is the first item of the age row and gets its
    // text through itemAt(0).
    static_cast<QLabel *>(age->itemAt(0)->widget())->setText(tr("Age"));
    age->addWidget(ageLabel);
    age->addStretch();
    patient->addLayout(age);
    patient->addStretch();
    auto *patientColumn = new QWidget(this);
    patientColumn->setLayout(patient);
    // The fixed width of 200 keeps the complaint column starting at the same x in every row,
    // whatever the name's length.
    patientColumn->setFixedWidth(200);
    patient->setContentsMargins(0, 0, 0, 0);
    row->addWidget(patientColumn);

    auto *complaint = new QVBoxLayout;
    complaint->setSpacing(4);
    complaint->addStretch();
    complaint->addWidget(complaintTitleLabel);
    complaint->addWidget(complaintDetailLabel);
    complaint->addStretch();
    // Stretch factor 1: the complaint column takes all the width the fixed columns leave over.
    row->addLayout(complaint, 1);

    auto *time = new QVBoxLayout;
    time->setSpacing(2);
    time->addStretch();
    time->addWidget(caption(tr("TIME"), this));
    time->addWidget(appointmentTimeLabel);
    time->addStretch();
    auto *timeColumn = new QWidget(this);
    timeColumn->setLayout(time);
    timeColumn->setFixedWidth(96);
    time->setContentsMargins(0, 0, 0, 0);
    row->addWidget(timeColumn);

    row->addWidget(dueAmountStackView);
    row->addWidget(patientCategoryImageView);
    row->addWidget(appointmentStatusImageView);
    row->addWidget(showNoteButton);
    row->addWidget(previousHistoryButton);
}

void AppointmentTableViewCell::configure(const CloudAppointmentData &appointment) {
    // An absent isFlagged shows as unflagged. Setting it on every configure also resets a reused
    // row.
    flagButton->setChecked(appointment.isFlagged.value_or(false));
    nameLabel->setText(patientNameWithGender(appointment));
    patientCategoryImageView->setImage(
        Assets::image(categoryImageName(appointment.caseCategory), {}));
    // Unlike the category, the state image has no fallback. A status with no matching asset leaves
    // an empty Image.
    appointmentStatusImageView->setImage(
        Assets::image(statusImageName(appointment.appointmentStatus)).value_or(Image()));
    ageLabel->setText(appointment.patientAge.value_or(QString()));
    const ComplaintText complaint = complaintText(appointment);
    complaintTitleLabel->setText(complaint.title);
    // The full text is kept so that fitComplaintDetail can cut it again for each new width.
    m_complaintDetail = complaint.detail;
    fitComplaintDetail();
    // Hidden only when the notes are absent or empty. The retained size policy keeps its place in
    // the row.
    showNoteButton->setHidden(appointment.appointmentNotes.value_or(QString()).isEmpty());
    appointmentTimeLabel->setText(appointment.appointmentTime.value_or(QString()));
    const std::optional<QString> due = dueAmountText(appointment.dueAmount);
    // The due column is faded with alpha instead of being hidden. The label's text is still set,
    // and is empty when nothing is due.
    setViewAlpha(dueAmountStackView, due ? 1.0 : 0.0);
    dueAmountLabel->setText(due.value_or(QString()));
    // A reused row never keeps the photo of the patient it showed before: without a photo,
    // or until this patient's photo is here, it shows the placeholder.
    const QString photo = appointment.patientImage.value_or(QString());
    // The placeholder is shown when there is no photo, or when the view's imageUrlString differs
    // from this photo, as in a reused row that showed another patient. When the address matches,
    // the current picture stays.
    if (photo.isEmpty() || profileImageView->imageUrlString != photo) {
        profileImageView->showPicture(Assets::image(QStringLiteral("PlaceHolder"), {}));
    }
    if (!photo.isEmpty()) {
        profileImageView->loadImageFromAddress(photo);
    }
    // Half the fixed 64-pixel width gives a radius of 32, which makes the photo round.
    profileImageView->setCornerRadius(profileImageView->width() / 2.0);
}

void AppointmentTableViewCell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    profileImageView->setCornerRadius(profileImageView->width() / 2.0);
    if (layout()) {
        // The layout is activated first so that the detail label's contentsRect already has its
        // width for the new row size before the text is fitted.
        layout()->activate(); // the detail's width for this row width
    }
    fitComplaintDetail();
}

void AppointmentTableViewCell::fitComplaintDetail() {
    // Before the first layout the width can be 0. The text is then shown uncut, and no minimum
    // height is set.
    const int width = complaintDetailLabel->contentsRect().width();
    QString shown = m_complaintDetail;
    if (width > 0) {
        QTextLayout lines(m_complaintDetail, complaintDetailLabel->font());
        QTextOption wrap;
        // Breaking anywhere as a last resort means a long word without spaces still spreads over
        // lines instead of running past the width.
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines.setTextOption(wrap);
        lines.beginLayout();
        int count = 0;
        int lastStart = 0;
        // Lays out every line at the label's width, counting all of them and remembering where the
        // last line that fits (line DetailLines) starts.
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(width);
            if (count < DetailLines) {
                lastStart = line.textStart();
            }
            ++count;
        }
        lines.endLayout();
        // Example: a text that wraps to five lines keeps its first two lines as they are. From the
        // start of line three onward, the rest is shortened to one width ending in an ellipsis.
        if (count > DetailLines) {
            // The last line that fits ends with an ellipsis.
            const QString rest = m_complaintDetail.mid(lastStart).simplified();
            shown = m_complaintDetail.left(lastStart) +
                    complaintDetailLabel->fontMetrics().elidedText(rest, Qt::ElideRight, width);
        }
    }
    complaintDetailLabel->setText(shown);
    // The tooltip holds the full text only when it was cut, and is empty otherwise.
    complaintDetailLabel->setToolTip(shown == m_complaintDetail ? QString() : m_complaintDetail);
    // Every line it holds, whatever height the row's layout would have offered.
    if (width > 0) {
        // The minimum is the height of the wrapped text at this width, capped at the three-line
        // maximum. This keeps the row's layout from squeezing lines out of the label.
        complaintDetailLabel->setMinimumHeight(qMin(complaintDetailLabel->heightForWidth(width),
                                                    complaintDetailLabel->maximumHeight()));
    }
}

} // namespace vendara
