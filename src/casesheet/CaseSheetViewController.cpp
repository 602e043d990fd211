/*
 * Shows the case sheet in a TableView whose data source calls all go to a CaseSheetRows, and files
 * or prints it. setCaseSheetData must come before viewDidLoad, which copies the hand-off's parts
 * into the public fields and builds the rows from it. Done composes a single-page PDF, starts the
 * upload and leaves for the home screen. Print composes a paginated PDF, moves the table to the
 * print inset and acts as the print delegate: the upload starts with the job, and the inset is
 * restored when the job finishes, when the options are dismissed, or when printing cannot begin.
 */
#include "casesheet/CaseSheetViewController.h"

#include "casesheet/BarButton.h"
#include "casesheet/CaseSheetPrintFile.h"
#include "casesheet/CaseSheetPrintRows.h"
#include "casesheet/CaseSheetUploader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

namespace vendara {

namespace {

// Used as the page size while the screen has no size yet, for instance before it is laid out.
const QSize FallbackScreen(768, 1024);

} // namespace

// The rows start over no data, so m_rows is never null before viewDidLoad replaces it.
CaseSheetViewController::CaseSheetViewController(DocumentStore &dataBase,
                                                 FileStore &caseSheetFolder,
                                                 CaseSheetLetterhead letterhead, QWidget *parent)
    : ViewController(parent)
    , dataBase(dataBase)
    , caseSheetFolder(caseSheetFolder)
    , m_letterhead(std::move(letterhead))
    , m_rows(std::make_unique<CaseSheetRows>(nullptr)) {
    setTitle(tr("Case Sheet"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The navigation bar shows the actions: back on the left, print and done on the right.
    m_back = barButton(tr("‹ Back"), this);
    m_print = barButton(tr("Print"), this);
    m_done = barButton(tr("Done"), this);
    m_bar = new QWidget(this);
    auto *actions = new QHBoxLayout(m_bar);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(16);
    m_print->setParent(m_bar);
    m_done->setParent(m_bar);
    actions->addWidget(m_print);
    actions->addWidget(m_done);
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_back);
    navigationItem().setRightBarButtonItem(m_bar);
    connect(m_back, &QPushButton::clicked, this, &CaseSheetViewController::back);
    connect(m_done, &QPushButton::clicked, this, &CaseSheetViewController::done);
    connect(m_print, &QPushButton::clicked, this, &CaseSheetViewController::printCaseSheet);

    m_table = new TableView(TableView::Style::Plain, this);
    m_table->setSeparatorsVisible(false);
    m_table->setRowBackground(Qt::white);
}

CaseSheetViewController::~CaseSheetViewController() = default;

void CaseSheetViewController::setCaseSheetData(const CaseSheetModalRef &data) {
    caseSheetData = data;
}

void CaseSheetViewController::viewDidLoad() {
    if (caseSheetData) {
        patientDetails = caseSheetData->patientDetails;
        if (const auto &symptoms = caseSheetData->symptoms()) {
            symptomsArray = symptoms->symptoms;
            symptomNotes = symptoms->symptomNotes;
        }
        if (const auto &diagnosis = caseSheetData->diagnosis()) {
            diagnosisNotes = diagnosis->diagnosisNotes;
        }
        if (const auto &prescription = caseSheetData->prescription()) {
            prescriptionArray = prescription->prescription;
            prescriptionNotes = prescription->prescriptionNotes;
        }
    }
    // The rows take the hand-off as it is now; a later setCaseSheetData only changes
    // caseSheetData.
    m_rows = std::make_unique<CaseSheetRows>(caseSheetData);
    m_table->setDataSource(this);
    m_table->reloadData();
}

void CaseSheetViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    // Keeps the inset through resizes. Example: a width of 768 with the print inset 12 puts the
    // table at x 12, 744 wide.
    m_table->setGeometry(m_inset, 0, width() - 2 * m_inset, height());
}

void CaseSheetViewController::setTableInset(int inset) {
    m_inset = inset;
    m_table->setGeometry(m_inset, 0, width() - 2 * m_inset, height());
}

int CaseSheetViewController::numberOfRows(int section) {
    return m_rows->numberOfRows(section);
}

qreal CaseSheetViewController::heightForRow(const IndexPath &indexPath) {
    return m_rows->heightForRow(indexPath);
}

qreal CaseSheetViewController::drawingScale(const IndexPath &indexPath) const {
    return m_rows->drawingScale(indexPath);
}

QWidget *CaseSheetViewController::cellForRow(const IndexPath &indexPath) {
    return m_rows->makeRow(indexPath);
}

QWidget *CaseSheetViewController::viewForHeader(int section) {
    // Made only when heightForHeader gives it room, so an empty section or the signature never
    // gets a header widget.
    return heightForHeader(section) > 0 ? makeSectionHeader(section) : nullptr;
}

QWidget *CaseSheetViewController::viewForFooter(int section) {
    return heightForFooter(section) > 0 ? makeSectionFooter(m_table->viewport()->width(), nullptr)
                                        : nullptr;
}

qreal CaseSheetViewController::heightForHeader(int section) {
    // The signature and any section without rows get no header; the others are HeaderHeight (36)
    // high.
    if (section == SignatureSection) {
        return 0;
    }
    return numberOfRows(section) > 0 ? CaseSheetRows::HeaderHeight : 0;
}

qreal CaseSheetViewController::heightForFooter(int section) {
    // The prescription and signature sections end without a rule; the other sections that have
    // rows get a CaseSheetPrint::FooterHeight footer.
    if (section == PrescriptionSection || section == SignatureSection) {
        return 0;
    }
    return numberOfRows(section) > 0 ? CaseSheetPrint::FooterHeight : 0;
}

QWidget *CaseSheetViewController::makeSectionHeader(int section, QWidget *parent) {
    return CaseSheetRows::makeSectionHeader(section, parent);
}

QWidget *CaseSheetViewController::makeSectionFooter(int width, QWidget *parent) {
    return CaseSheetRows::makeSectionFooter(width, parent);
}

QStringList CaseSheetViewController::chipNames(int collectionTag) const {
    return m_rows->chipNames(collectionTag);
}

QString CaseSheetViewController::appointmentId() const {
    // Empty when there are no patient details or no id; the uploader then refuses the sheet and
    // reports it.
    return patientDetails ? patientDetails->appointmentId().value_or(QString()) : QString();
}

void CaseSheetViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void CaseSheetViewController::done() {
    uploadCaseSheet(UploadForm::ReturnHome);
}

QSizeF CaseSheetViewController::printedScreenSize() const {
    return QSizeF(size().isEmpty() ? FallbackScreen : size());
}

void CaseSheetViewController::createPaginatedPdf() {
    // The screen's table takes the print inset while the print is under way; restoreLayout sets it
    // back to 0.
    setTableInset(int(margin));
    pdfData = createPaginatedCaseSheetPdf(*m_rows, m_letterhead, printedScreenSize());
}

void CaseSheetViewController::createUploadPdf() {
    uploadPdfData = createSinglePageCaseSheetPdf(*m_rows, m_letterhead, printedScreenSize());
}

void CaseSheetViewController::restoreLayout() {
    setTableInset(0);
}

void CaseSheetViewController::uploadCaseSheet(UploadForm form) {
    createUploadPdf();
    CaseSheetUploader::Options options;
    // Only the Done path hides the loading overlay when the upload fails.
    options.removesLoadingOverlayOnFailure = form == UploadForm::ReturnHome;
    CaseSheetUploader::upload(caseSheetFolder, dataBase, appointmentId(),
                              uploadPdfData.value_or(QByteArray()), options);
    // Printing only uploads; the screen stays where it is.
    if (form != UploadForm::ReturnHome) {
        return;
    }
    // Filed (or waiting in the upload queue): the consultation kept on the tablet is done.
    if (m_consultationFiled) {
        m_consultationFiled();
    }
    NavigationController *navigation = navigationController();
    if (!navigation) {
        return;
    }
    // Home is the tab bar screen; the filing goes on without this screen.
    for (ViewController *controller : navigation->viewControllers()) {
        // The first tab bar screen in the stack counts as home; without one, the stack goes back
        // to its root.
        if (qobject_cast<TabBarController *>(controller)) {
            navigation->popToViewController(controller, true);
            return;
        }
    }
    navigation->popToRootViewController(true);
}

void CaseSheetViewController::printCaseSheet() {
    createPaginatedPdf();
    PrintInfo info;
    // The job is named by the patient id, or "Vendara" when the id is missing or empty.
    info.jobName =
        patientDetails && patientDetails->patientId() && !patientDetails->patientId()->isEmpty()
            ? *patientDetails->patientId()
            : QStringLiteral("Vendara");
    info.duplex = PrintInfo::Duplex::ShortEdge;
    info.orientation = PrintInfo::Orientation::Portrait;
    // Never a dialog over the sheet printed last time, nor over another screen's document.
    if (!printDocument(pdfData.value_or(QByteArray()), info, this, this)) {
        restoreLayout();
    }
}

void CaseSheetViewController::printControllerWillStartJob(PrintController *) {
    // Filing starts with the print job, not when Print is tapped.
    uploadCaseSheet(UploadForm::Print);
}

void CaseSheetViewController::printControllerDidFinishJob(PrintController *) {
    // Returns the table to its screen inset, as dismissing the options does.
    restoreLayout();
}

void CaseSheetViewController::printControllerWillDismissPrinterOptions(PrintController *) {
    restoreLayout();
}

} // namespace vendara
