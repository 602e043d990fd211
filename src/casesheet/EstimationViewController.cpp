/*
 * Holds what the opener hands over (diagnoses, amount, discount, appointment, locale and date) and
 * turns it into an EstimateSheetContent each time content() is called. The same content feeds both
 * the on-screen table, one row at a time, and a one-page PDF built from fresh rows. print builds
 * the PDF first and then opens printing with it. When a job starts, the delegate callback uploads
 * those same bytes for the appointment, so pdfData must be filled before printing begins.
 */
#include "casesheet/EstimationViewController.h"

#include "casesheet/BarButton.h"
#include "casesheet/CaseSheetPdf.h"
#include "casesheet/CaseSheetPrintFile.h"
#include "casesheet/CaseSheetUploader.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/NavigationController.h"

#include <QCoreApplication>
#include <QPushButton>

#include <memory>

namespace vendara {

namespace {

// This size is used when the controller has no size yet, for example when it was never laid out.
const QSize FallbackScreen(768, 1024);

// Each part is trimmed, and missing or blank parts are skipped. A first name alone gives just that
// name with no stray space, and two missing parts give an empty string.
QString joined(const std::optional<QString> &first, const std::optional<QString> &last) {
    QStringList parts;
    for (const auto &part : {first, last}) {
        if (part && !part->trimmed().isEmpty()) {
            parts.append(part->trimmed());
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

EstimationViewController::EstimationViewController(DocumentStore &dataBase, FileStore &files,
                                                   CaseSheetLetterhead letterhead, QWidget *parent)
    : ViewController(parent)
    , m_dataBase(dataBase)
    , m_files(files)
    , m_letterhead(std::move(letterhead)) {
    setTitle(tr("Estimate"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // These buttons replace the hidden system back button, and back pops the controller with
    // animation.
    m_back = barButton(tr("‹ Back"), this);
    m_print = barButton(tr("Print"), this);
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_back);
    navigationItem().setRightBarButtonItem(m_print);
    connect(m_back, &QPushButton::clicked, this, &EstimationViewController::back);
    connect(m_print, &QPushButton::clicked, this, &EstimationViewController::print);

    // Separators are off because the rows draw their own rules.
    m_table = new TableView(TableView::Style::Plain, this);
    m_table->setSeparatorsVisible(false);
    m_table->setRowBackground(Qt::white);
}

EstimationViewController::~EstimationViewController() = default;

// Every value passed here becomes a set optional, zero included, so a zero discount reads as "0 %"
// rather than "None".
void EstimationViewController::setEstimate(const std::vector<Diagnosis> &given, qint64 givenAmount,
                                           qint64 givenDiscount) {
    diagnosis = given;
    amount = givenAmount;
    discount = givenDiscount;
}

void EstimationViewController::setAppointment(const CloudAppointmentData &given) {
    appointment = given;
}

void EstimationViewController::viewDidLoad() {
    // The navigation stack here has no swipe-back gesture to detach; the table ends with its
    // last row (no separators below it).
    m_table->setTableFooterView(new QWidget);
    // The data source is set here and not in the constructor, so rows are asked for only once the
    // view loads.
    m_table->setDataSource(this);
    m_table->reloadData();
}

void EstimationViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    // The table fills the controller again on each resize.
    m_table->setGeometry(rect());
}

EstimateSheetContent EstimationViewController::content() const {
    EstimateSheetContent content;
    content.letterhead = m_letterhead;
    // The sheet's date falls back to today. It is given a noon time only to be passed as a
    // date-time, and the pattern gives the day, short month name and four-digit year in the chosen
    // locale.
    const QDate day = date.value_or(QDate::currentDate());
    content.date =
        DateFormatter(QStringLiteral("d MMM yyyy"), locale).string(QDateTime(day, QTime(12, 0)));
    if (appointment) {
        content.patientName = joined(appointment->patientFirstName, appointment->patientLastName);
        QStringList summary;
        // Gender and age each join the summary only when present and non-empty, giving for example
        // "Female, 42 Years", just one of them, or an empty string.
        if (appointment->patientGender && !appointment->patientGender->isEmpty()) {
            summary.append(*appointment->patientGender);
        }
        if (appointment->patientAge && !appointment->patientAge->isEmpty()) {
            summary.append(tr("%1 Years").arg(*appointment->patientAge));
        }
        content.patientSummary = summary.join(QStringLiteral(", "));
        // The id the patient sees is preferred, then the internal id, then an empty string.
        content.patientId =
            appointment->patientViewableId.value_or(appointment->patientId.value_or(QString()));
    }
    // Blank diagnosis names are dropped and the rest are trimmed with their order kept. Having no
    // diagnoses gives an empty list, which shows the placeholder line.
    for (const Diagnosis &entry : diagnosis.value_or(std::vector<Diagnosis>{})) {
        if (entry.diagnosisName && !entry.diagnosisName->trimmed().isEmpty()) {
            content.treatments.append(entry.diagnosisName->trimmed());
        }
    }
    // The texts depend on the figures, so compute must come first.
    content.figures = EstimateFigures::compute(amount, discount);
    content.texts = EstimateTexts::of(content.figures, locale);
    return content;
}

QWidget *EstimationViewController::cellForRow(const IndexPath &indexPath) {
    // Content is rebuilt for every row, so changes to the public fields show on the next reload.
    return makeEstimateRow(indexPath.row, content());
}

void EstimationViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

QString EstimationViewController::appointmentId() const {
    return appointment ? appointment->appointmentId.value_or(QString()) : QString();
}

void EstimationViewController::createEstimatePdf() {
    // The rows made anew at the screen's width on a white sheet of the screen's size (taller
    // when they need it), so the printed estimate is what the doctor saw.
    const QSize screen = size().isEmpty() ? FallbackScreen : size();
    auto sheet = std::make_unique<QWidget>();
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(palette);
    const EstimateSheetContent shown = content();
    int y = 0;
    // Every row is laid out at the screen width. Its height comes from heightForWidth where the
    // row supports it, which lets wrapped text grow the row, and from sizeHint otherwise.
    for (int row = 0; row < EstimateRowCount; ++row) {
        QWidget *made = makeEstimateRow(row, shown, sheet.get());
        const int height = made->hasHeightForWidth() ? made->heightForWidth(screen.width())
                                                     : made->sizeHint().height();
        made->setGeometry(0, y, screen.width(), height);
        y += height;
    }
    // The sheet is at least screen height. Rows totalling 900 on a 1024 screen give 1024, and rows
    // totalling 1300 give 1300.
    sheet->resize(screen.width(), qMax(screen.height(), y));
    // WA_DontShowOnScreen lets show() polish and lay out the widgets without opening a window, and
    // processEvents lets pending layout events run before the sheet is rendered.
    sheet->show();
    QCoreApplication::processEvents();
    // The sheet is deleted at return by its unique_ptr, and only the PDF bytes are kept.
    pdfData = createSinglePagePdf(sheet.get());
}

void EstimationViewController::print() {
    createEstimatePdf();
    PrintInfo info;
    info.jobName = QStringLiteral("Estimate");
    info.duplex = PrintInfo::Duplex::ShortEdge;
    info.orientation = PrintInfo::Orientation::Portrait;
    // createEstimatePdf has just set pdfData, so the fallback to empty bytes does not come into
    // play here.
    printDocument(pdfData.value_or(QByteArray()), info, this, this);
}

void EstimationViewController::printControllerWillStartJob(PrintController *) {
    // Filed on every job that starts, as the case sheet is; a cancelled dialog files nothing.
    CaseSheetUploader::upload(m_files, m_dataBase, appointmentId(), pdfData.value_or(QByteArray()),
                              CaseSheetUploader::estimateOptions());
}

} // namespace vendara
