/*
 * Builds the row widgets shown on the timeline's pages: a day header, case-history rows, estimate
 * and bill tables, exercise rows, visit rows, a plain lab row and a signature row. Anonymous
 * helpers make themed labels, paint backgrounds and toggle weight. Estimate and bill cells share
 * one three-column layout from buildTableRow, then switch between a grey title look, a treatment
 * look and a total or payment look through titleRow, treatmentRow and their own configure calls.
 * Each cell is laid out once in its constructor and filled by configure, where a missing optional
 * field shows as empty text, zero or false.
 */
#include "timeline/TimelineCells.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "timeline/TimelineRules.h"
#include "views/PaletteColours.h"
#include "views/prescriptionCell.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendara {

namespace {

// Background that titleRow paints behind the column titles of the estimate and bill tables.
const QColor TitleGrey =
    QColor::fromRgbF(0.9490196078431372, 0.9490196078431372, 0.9490196078431372, 1);

// Text colour goes through the palette's WindowText role, which QLabel draws its text with. The
// parent takes ownership, so callers never delete these labels.
QLabel *makeLabel(QWidget *parent, int pixelSize, QFont::Weight weight, const QColor &colour) {
    auto *label = new QLabel(parent);
    label->setFont(Theme::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Every background painted in this file goes through this one call.
void setBackground(QWidget *widget, const QColor &colour) {
    fillPaletteBackground(widget, colour);
}

// titleRow and the total and payment rows turn this on and treatmentRow turns it off, so a widget
// switched from one look to another does not keep a stale weight.
void setBold(QLabel *label, bool bold) {
    QFont font = label->font();
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
}

// The three-column table row of estimates and bills, inside the page's insets.
void buildTableRow(QWidget *row, QWidget *&background, QLabel *&serial, QLabel *&name,
                   QLabel *&amount) {
    // The outer row stays white, so the inset margins around `background` never take the grey of a
    // title row.
    setBackground(row, Qt::white);
    background = new QWidget(row);
    serial = makeLabel(background, 15, QFont::Normal, Theme::label());
    name = makeLabel(background, 15, QFont::Normal, Theme::label());
    amount = makeLabel(background, 15, QFont::Normal, Theme::label());
    // Two layers: the outer layout holds the page's insets, and the inner one pads the text inside
    // the coloured background.
    auto *outer = new QHBoxLayout(row);
    outer->setContentsMargins(TimelineRowInset, 0, TimelineRowTrailing, 0);
    outer->addWidget(background);
    auto *layout = new QHBoxLayout(background);
    layout->setContentsMargins(12, 0, 16, 0);
    layout->setSpacing(8);
    serial->setAlignment(Qt::AlignCenter);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *label : {serial, name, amount}) {
        // With an Ignored horizontal policy, column widths come only from the 10:65:25 stretch
        // factors and not from text length, so columns line up across rows. For example, a
        // 500-pixel background minus 28 of margins and 16 of spacing leaves 456, which splits into
        // about 46, 296 and 114.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    layout->addWidget(serial, 10);
    layout->addWidget(name, 65);
    layout->addWidget(amount, 25);
    // Starts every row white; titleRow later repaints only this inner widget.
    setBackground(background, Qt::white);
}

// Header look: grey background, bold capitals, and the name column centred.
void titleRow(QWidget *background, QLabel *serial, QLabel *name, QLabel *amount) {
    setBackground(background, TitleGrey);
    serial->setText(QStringLiteral("S.NO"));
    name->setText(QStringLiteral("TREATMENT NAME"));
    name->setAlignment(Qt::AlignCenter);
    amount->setText(QStringLiteral("AMOUNT"));
    for (QLabel *label : {serial, name, amount}) {
        setBold(label, true);
    }
}

// Undoes titleRow's centring and bolding. A missing amount is shown as amountText(0) rather than
// left blank.
void treatmentRow(QWidget *background, QLabel *serial, QLabel *name, QLabel *amount,
                  const QString &nameText, std::optional<float> value, int serialNumber) {
    setBackground(background, Qt::white);
    serial->setText(QString::number(serialNumber));
    name->setText(nameText);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    amount->setText(amountText(value.value_or(0.0f)));
    for (QLabel *label : {serial, name, amount}) {
        setBold(label, false);
    }
}

// When dayHeaderText yields nothing, all three labels are cleared instead of keeping text from an
// earlier date.
void fillDate(const QString &date, QLabel *day, QLabel *weekday, QLabel *monthAndYear) {
    const auto text = dayHeaderText(date);
    day->setText(text ? text->day : QString());
    weekday->setText(text ? text->weekday : QString());
    monthAndYear->setText(text ? text->monthAndYear : QString());
}

} // namespace

// Missing dose counts show as "0" and missing name, taking type or course as empty text.
void configurePrescriptionRow(prescriptionCell &cell, const prescriptionObject &drug,
                              int serialNumber) {
    const auto count = [](const std::optional<qint64> &value) {
        return QString::number(value.value_or(0));
    };
    cell.configureRow(serialNumber, drug.drugName.value_or(QString()), count(drug.morningCount),
                      count(drug.afterNoonCount), count(drug.eveningCount), count(drug.nightCount),
                      drug.takingType.value_or(QString()), drug.course.value_or(QString()));
}

// Day header

headerTableCell::headerTableCell(QWidget *parent)
    : QWidget(parent)
    , dateLabel(makeLabel(this, 30, QFont::DemiBold, Theme::tint()))
    , monthAndYearLabel(makeLabel(this, 14, QFont::Normal, Theme::secondaryLabel()))
    , dayLabel(makeLabel(this, 15, QFont::DemiBold, Theme::label()))
    , receiptNumberStack(new QWidget(this))
    , receiptNumberLabel(makeLabel(receiptNumberStack, 15, QFont::DemiBold, Theme::label())) {
    // Left to right: the large date number, then the day name above the month and year (centred
    // vertically between stretches), a stretch, and the receipt group at the right edge, which
    // stays hidden until configure receives a number.
    setBackground(this, Qt::white);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(TimelineRowInset, 10, TimelineRowTrailing, 8);
    layout->setSpacing(12);
    layout->addWidget(dateLabel);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addStretch();
    names->addWidget(dayLabel);
    names->addWidget(monthAndYearLabel);
    names->addStretch();
    layout->addLayout(names);
    layout->addStretch();
    auto *receipt = new QHBoxLayout(receiptNumberStack);
    receipt->setContentsMargins(0, 0, 0, 0);
    receipt->setSpacing(6);
    receipt->addWidget(makeLabel(receiptNumberStack, 14, QFont::Normal, Theme::secondaryLabel()));
    // The caption is the first widget added to `receipt`, so itemAt(0) is that label. Adding
    // anything to `receipt` before it would break this cast.
    static_cast<QLabel *>(receipt->itemAt(0)->widget())->setText(QStringLiteral("Receipt No."));
    receipt->addWidget(receiptNumberLabel);
    layout->addWidget(receiptNumberStack);
    receiptNumberStack->setVisible(false);
}

void headerTableCell::configure(const QString &date, const std::optional<QString> &receiptNumber) {
    fillDate(date, dateLabel, dayLabel, monthAndYearLabel);
    // Visibility depends only on whether a value is present, so an empty receipt string still
    // shows the "Receipt No." caption.
    receiptNumberStack->setVisible(receiptNumber.has_value());
    receiptNumberLabel->setText(receiptNumber.value_or(QString()));
}

// Case history

caseHistoryCell::caseHistoryCell(QWidget *parent)
    : QWidget(parent)
    , complaintLabel(makeLabel(this, 18, QFont::DemiBold, Theme::label()))
    , dateLabel(makeLabel(this, 14, QFont::Normal, Theme::secondaryLabel()))
    , viewProgressButton(new QPushButton(QStringLiteral("Progress Note"), this))
    , viewCaseHistorybutton(new QPushButton(QStringLiteral("Case Sheet"), this)) {
    // Icon, then the complaint above its date in a column that takes the spare width, then the two
    // buttons at the right.
    setBackground(this, Qt::white);
    auto *icon = new ImageView(Assets::image(QStringLiteral("historyIcon"), QString()), this);
    icon->setFixedSize(40, 40);
    icon->setContentMode(ImageView::ContentMode::AspectFit);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(TimelineRowInset, 10, TimelineRowTrailing, 10);
    layout->setSpacing(16);
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(complaintLabel);
    texts->addWidget(dateLabel);
    texts->addStretch();
    layout->addLayout(texts, 1);
    // A loaded row's note button gets its 1-point blue border.
    Style::setLook(viewProgressButton, "progressNoteButton");
    Style::setLook(viewCaseHistorybutton, "caseHistoryButton");
    // Both buttons share font and cursor. NoFocus keeps a click from moving keyboard focus onto
    // them.
    for (QPushButton *button : {viewProgressButton, viewCaseHistorybutton}) {
        button->setFont(Theme::font(14, QFont::DemiBold));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
}

void caseHistoryCell::configure(const caseHistoryObjet &entry) {
    // Missing complaint or date shows as empty text.
    complaintLabel->setText(entry.complaint.value_or(QString()));
    dateLabel->setText(entry.date.value_or(QString()));
    // Only the progress-note button depends on the entry; the case-sheet button stays visible on
    // every row. A missing flag counts as false.
    viewProgressButton->setVisible(entry.isProgressNoteAvailable.value_or(false));
}

// Estimates

EstimationCell::EstimationCell(QWidget *parent)
    : QWidget(parent) {
    // The label members are filled through the references buildTableRow takes.
    buildTableRow(this, titleBackgroundView, serialNumberLabel, treatmentNameLabel, amountLabel);
}

void EstimationCell::configureTitleRow() {
    titleRow(titleBackgroundView, serialNumberLabel, treatmentNameLabel, amountLabel);
}

void EstimationCell::configureTreatmentRow(const std::optional<QString> &treatmentName,
                                           std::optional<float> amount, int serialNumber) {
    // Nine leading spaces indent estimate names inside the left-aligned column. Bill rows pass
    // their names without this padding.
    treatmentRow(titleBackgroundView, serialNumberLabel, treatmentNameLabel, amountLabel,
                 QStringLiteral("         ") + treatmentName.value_or(QString()), amount,
                 serialNumber);
}

// The total row puts "TOTAL" in the serial column and clears the name. Its amount is
// estimateTotalText over the whole list passed in, not just the rows shown so far.
void EstimationCell::configureTotalRow(const std::vector<timelineTreatmentObject> &treatments) {
    setBackground(titleBackgroundView, Qt::white);
    serialNumberLabel->setText(QStringLiteral("TOTAL"));
    treatmentNameLabel->setText(QString());
    amountLabel->setText(estimateTotalText(treatments));
    setBold(serialNumberLabel, true);
    setBold(amountLabel, true);
}

// Exercises

TimelineExerciseCell::TimelineExerciseCell(QWidget *parent)
    : QWidget(parent)
    , thumbnailImageView(new ImageView(this))
    , exerciseNameLabel(makeLabel(this, 17, QFont::DemiBold, Theme::label()))
    , setsLabel(makeLabel(this, 15, QFont::Normal, Theme::label()))
    , repsLabel(makeLabel(this, 15, QFont::Normal, Theme::label()))
    , timeLabel(makeLabel(this, 15, QFont::Normal, Theme::label())) {
    setBackground(this, Qt::white);
    // The fixed 88 by 64 thumbnail is filled and cropped by AspectFill, with rounded corners.
    thumbnailImageView->setFixedSize(88, 64);
    thumbnailImageView->setContentMode(ImageView::ContentMode::AspectFill);
    thumbnailImageView->setCornerRadius(8);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(TimelineRowInset, 10, TimelineRowTrailing, 10);
    layout->setSpacing(20);
    layout->addWidget(thumbnailImageView);
    layout->addWidget(exerciseNameLabel, 4);
    // Each figure becomes a caption-over-value column with stretch 1, against stretch 4 for the
    // exercise name. The name therefore takes four sevenths of the width left after the thumbnail
    // and spacing.
    const std::pair<const char *, QLabel *> figures[] = {
        {"SETS", setsLabel}, {"REPS", repsLabel}, {"TIME", timeLabel}};
    for (const auto &[title, value] : figures) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        QLabel *caption = makeLabel(this, 12, QFont::DemiBold, Theme::secondaryLabel());
        caption->setText(QLatin1String(title));
        column->addStretch();
        column->addWidget(caption);
        column->addWidget(value);
        column->addStretch();
        layout->addLayout(column, 1);
    }
}

void TimelineExerciseCell::configure(const timelineExerciseObject &exercise) {
    thumbnailImageView->setImage(
        Assets::image(exercise.thumbnailImage.value_or(QString())).value_or(Image()));
    exerciseNameLabel->setText(exercise.exerciseName.value_or(QString()));
    // Sets, reps and time are shown as the strings they are stored as, with no formatting.
    setsLabel->setText(exercise.sets.value_or(QString()));
    repsLabel->setText(exercise.reps.value_or(QString()));
    timeLabel->setText(exercise.time.value_or(QString()));
}

// Bills

BillHistoryCell::BillHistoryCell(QWidget *parent)
    : QWidget(parent) {
    buildTableRow(this, titleBackgroundView, serialNumberLabel, treatmentNameLabel, amountLabel);
}

void BillHistoryCell::configureTitleRow() {
    titleRow(titleBackgroundView, serialNumberLabel, treatmentNameLabel, amountLabel);
}

void BillHistoryCell::configureTreatmentRow(const std::optional<QString> &treatmentName,
                                            std::optional<float> amount, int serialNumber) {
    treatmentRow(titleBackgroundView, serialNumberLabel, treatmentNameLabel, amountLabel,
                 treatmentName.value_or(QString()), amount, serialNumber);
}

void BillHistoryCell::configurePaymentRow(const QString &kind,
                                          const std::optional<QString> &paymentType,
                                          std::optional<qint64> amount) {
    // The serial cell is blanked and the caption right-aligned, so the caption sits against the
    // amount column.
    setBackground(titleBackgroundView, Qt::white);
    serialNumberLabel->setText(QString());
    treatmentNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a kind of exactly "balanceCell" gives "Balance Amount"; any other kind shows
    // receivedText for the payment type.
    treatmentNameLabel->setText(kind == QLatin1String("balanceCell")
                                    ? QStringLiteral("Balance Amount")
                                    : receivedText(paymentType));
    amountLabel->setText(currencyText(amount));
    setBold(treatmentNameLabel, true);
    setBold(amountLabel, true);
}

// Visits

TimelineAppointmentHistoryCell::TimelineAppointmentHistoryCell(QWidget *parent)
    : QWidget(parent)
    , dateLabel(makeLabel(this, 30, QFont::DemiBold, Theme::tint()))
    , monthAndYearLabel(makeLabel(this, 13, QFont::Normal, Theme::secondaryLabel()))
    , dayLabel(makeLabel(this, 14, QFont::DemiBold, Theme::label()))
    , complaintTitleLabel(makeLabel(this, 12, QFont::DemiBold, Theme::tint()))
    , complaintLabel(makeLabel(this, 17, QFont::Normal, Theme::label()))
    , bookedTimeLabel(makeLabel(this, 15, QFont::Normal, Theme::secondaryLabel()))
    , statusLabel(makeLabel(this, 14, QFont::DemiBold, QColor(34, 150, 39))) {
    // Left to right: a fixed 170-pixel date block, a 1-pixel rule, the complaint column (stretch
    // 3), the booked time (stretch 2) and the status (stretch 1).
    setBackground(this, Qt::white);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(TimelineRowInset, 12, TimelineRowTrailing, 12);
    layout->setSpacing(16);
    auto *date = new QWidget(this);
    date->setFixedWidth(170);
    auto *dateColumn = new QGridLayout(date);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    dateColumn->setHorizontalSpacing(10);
    dateColumn->setVerticalSpacing(0);
    dateLabel->setFixedWidth(52);
    // The date number spans both grid rows, with the day name aligned to the bottom of the first
    // row and the month to the top of the second, so the two hug the number's vertical centre.
    dateColumn->addWidget(dateLabel, 0, 0, 2, 1);
    dateColumn->addWidget(dayLabel, 0, 1, Qt::AlignBottom | Qt::AlignLeft);
    dateColumn->addWidget(monthAndYearLabel, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    dateColumn->setColumnStretch(1, 1);
    layout->addWidget(date);
    auto *rule = new QWidget(this);
    rule->setFixedWidth(1);
    setBackground(rule, Theme::separator());
    layout->addWidget(rule);
    auto *complaint = new QVBoxLayout;
    complaint->setSpacing(2);
    complaint->addStretch();
    complaint->addWidget(complaintTitleLabel);
    complaint->addWidget(complaintLabel);
    complaint->addStretch();
    layout->addLayout(complaint, 3);
    layout->addWidget(bookedTimeLabel, 2);
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(statusLabel, 1);
}

void TimelineAppointmentHistoryCell::configure(const appointmentHistoryObject &visit) {
    fillDate(visit.appointmentDate.value_or(QString()), dateLabel, dayLabel, monthAndYearLabel);
    // "COMPLAINT" appears only for a first visit. Any other visit, including one with no flag, is
    // titled "DIAGNOSIS".
    complaintTitleLabel->setText(visit.isFirstVisit.value_or(false) ? QStringLiteral("COMPLAINT")
                                                                    : QStringLiteral("DIAGNOSIS"));
    complaintLabel->setText(visit.complaint.value_or(QString()));
    bookedTimeLabel->setText(visit.bookedTime.value_or(QString()));
    const QString status = visit.status.value_or(QString());
    statusLabel->setText(status);
    // A missed visit must not read like a done one; visits still open are in the tint.
    QColor colour(34, 150, 39);
    // Status strings are compared exactly, so a different case or extra spacing falls through to
    // green.
    if (status == QLatin1String("No Show")) {
        colour = Theme::destructive();
    } else if (status == QLatin1String("Waiting") || status == QLatin1String("In Consultation")) {
        colour = Theme::tint();
    } else if (status == QLatin1String("Booked")) {
        colour = Theme::secondaryLabel();
    }
    QPalette palette = statusLabel->palette();
    palette.setColor(QPalette::WindowText, colour);
    statusLabel->setPalette(palette);
}

// Plain rows

QWidget *makeLabRow(const QString &name, QWidget *parent) {
    // The label is named "textLabel" so it can be found by object name, and it sits 12 pixels
    // further in than the other rows.
    auto *row = new QWidget(parent);
    setBackground(row, Qt::white);
    auto *label = new QLabel(name, row);
    label->setObjectName(QStringLiteral("textLabel"));
    QFont font = Theme::font(16);
    // The design's face when installed, else the app's own.
    font.setFamilies({QStringLiteral("SFProDisplay-Regular"), Theme::font(16).family()});
    label->setFont(font);
    QPalette palette = label->palette();
    // The text is black at 80% opacity.
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0, 0, 0, 0.8));
    label->setPalette(palette);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(TimelineRowInset + 12, 0, TimelineRowTrailing, 0);
    layout->addWidget(label);
    return row;
}

namespace {
// Keeps the signature 20 from the right edge, centred vertically, as the table resizes.
class SignatureRow : public QWidget {
public:
    // The signature image is named "signature" and drawn at its own size, centred in its box,
    // without scaling.
    explicit SignatureRow(QWidget *parent)
        : QWidget(parent)
        , m_signature(
              new ImageView(Assets::image(QStringLiteral("temperorySignature"), QString()), this)) {
        setBackground(this, Qt::white);
        m_signature->setObjectName(QStringLiteral("signature"));
        m_signature->setContentMode(ImageView::ContentMode::Center);
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // The box is 240 by 60, so x = width - 260 leaves 20 pixels at the right. For an 800 by
        // 120 row, the geometry is (540, 30, 240, 60).
        m_signature->setGeometry(width() - 260, (height() - 60) / 2, 240, 60);
    }

private:
    ImageView *m_signature;
};
} // namespace

QWidget *makeSignatureRow(int width, QWidget *parent) {
    auto *row = new SignatureRow(parent);
    // The starting height is 120; the width comes from the caller.
    row->resize(width, 120);
    return row;
}

} // namespace vendara
