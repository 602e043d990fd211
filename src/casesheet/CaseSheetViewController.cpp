#include "CaseSheetViewController.h"

#include "CaseSheetPrintFile.h"
#include "CaseSheetUploader.h"
#include "platform/Assets.h"
#include "platform/NavigationController.h"
#include "platform/TabBarController.h"
#include "platform/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTransform>
#include <QUrl>
#include <QtMath>

namespace vendara {

namespace {

constexpr int HeaderHeight = 36;
const QSize FallbackScreen(768, 1024);

const char *const SectionTitles[CaseSheetSectionCount] = {
    "Patient Details", "Symptoms", "On Examination", "Diagnosis", "Prescription", ""};

QPushButton *barButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(17);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Theme::tint());
    button->setPalette(palette);
    return button;
}

// The clinic logo, centred in its band.
class LogoBand : public QWidget {
public:
    explicit LogoBand(QWidget *parent)
        : QWidget(parent)
        , m_logo(Assets::image(QStringLiteral("logo"), QString())) {}

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_logo.isNull()) {
            return;
        }
        QPainter painter(this);
        const QSizeF size = m_logo.size();
        m_logo.draw(
            painter,
            QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

private:
    Image m_logo;
};

// A section's footer: a grey rule 4 high at y 8, as wide as the footer.
class SectionFooter : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(
            QRectF(0, CaseSheetPrint::FooterRuleTop, width(), CaseSheetPrint::FooterRuleHeight),
            QColor::fromRgbF(0.9450980392156862, 0.9450980392156862, 0.9450980392156862, 1));
    }
};

} // namespace

// The case sheet as printed: the letterhead and every section's header, rows and footer made
// anew at the print width and stacked on a white sheet of the screen's width, which is also
// the single-page document.
class CaseSheetPrintSheet : public CaseSheetPdfSource {
public:
    CaseSheetPrintSheet(CaseSheetViewController &screen, const CaseSheetLetterhead &letterhead,
                        QSize screenSize)
        : m_screen(screen)
        , m_sheet(std::make_unique<QWidget>()) {
        m_sheet->setAttribute(Qt::WA_DontShowOnScreen);
        m_sheet->setAutoFillBackground(true);
        QPalette palette = m_sheet->palette();
        palette.setColor(QPalette::Window, Qt::white);
        m_sheet->setPalette(palette);

        const int x = int(CaseSheetPrint::Margin);
        const int width = screenSize.width() - 2 * x;
        auto *logo = new LogoBand(m_sheet.get());
        logo->setGeometry(0, 0, screenSize.width(), int(CaseSheetPrint::LogoBandHeight));
        int y = int(CaseSheetPrint::LogoBandHeight);
        headerTemplate = makeLetterheadView(letterhead, m_sheet.get());
        y += place(headerTemplate, x, y, width, -1);
        const int tableTop = y;

        for (int s = 0; s < CaseSheetSectionCount; ++s) {
            const int rows = screen.numberOfRows(s);
            if (rows > 0 && s != SignatureSection) {
                m_headers[s] = screen.makeSectionHeader(s, m_sheet.get());
                y += place(m_headers[s], x, y, width, HeaderHeight);
            }
            for (int r = 0; r < rows; ++r) {
                const qreal height = screen.heightForRow({s, r});
                QWidget *row = screen.cellForRow({s, r});
                row->setParent(m_sheet.get());
                y += place(row, x, y, width,
                           height == TableViewDataSource::AutomaticDimension ? -1 : qCeil(height));
                m_rows[s].push_back(row);
            }
            if (rows > 0 && s != PrescriptionSection && s != SignatureSection) {
                QWidget *footer = screen.makeSectionFooter(width, m_sheet.get());
                y += place(footer, x, y, width, int(CaseSheetPrint::FooterHeight));
            }
        }
        tableHeight = y - tableTop;
        contentSize = QSize(screenSize.width(), y);
        m_sheet->resize(screenSize.width(), y);
        m_sheet->show();
        QCoreApplication::processEvents();
    }

    QWidget *sheet() const { return m_sheet.get(); }

    int rowCount(int section) override { return int(m_rows[section].size()); }
    QWidget *headerView(int section) override { return m_headers[section]; }
    QWidget *rowView(int section, int row) override { return m_rows[section].at(row); }

    QWidget *headerTemplate = nullptr;
    int tableHeight = 0;
    QSize contentSize;

private:
    // Gives `widget` its place; height -1 asks the widget. Returns the height.
    static int place(QWidget *widget, int x, int y, int width, int height) {
        if (height < 0) {
            height = widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                                 : widget->sizeHint().height();
        }
        widget->setFixedSize(width, height);
        widget->move(x, y);
        return height;
    }

    CaseSheetViewController &m_screen;
    std::unique_ptr<QWidget> m_sheet;
    std::array<QWidget *, CaseSheetSectionCount> m_headers{};
    std::array<std::vector<QWidget *>, CaseSheetSectionCount> m_rows;
};

CaseSheetViewController::CaseSheetViewController(DocumentStore &dataBase,
                                                 FileStore &caseSheetFolder,
                                                 CaseSheetLetterhead letterhead, QWidget *parent)
    : ViewController(parent)
    , dataBase(dataBase)
    , caseSheetFolder(caseSheetFolder)
    , m_letterhead(std::move(letterhead)) {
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
    m_table->setDataSource(this);
    m_table->reloadData();
}

void CaseSheetViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    m_table->setGeometry(m_inset, 0, width() - 2 * m_inset, height());
}

void CaseSheetViewController::setTableInset(int inset) {
    m_inset = inset;
    m_table->setGeometry(m_inset, 0, width() - 2 * m_inset, height());
}

int CaseSheetViewController::numberOfRows(int section) {
    switch (section) {
    case PatientDetailsSection:
    case SignatureSection:
        return 1;
    case SymptomsSection:
        if (!caseSheetData || !caseSheetData->symptoms()) {
            return 0;
        }
        if (!symptomsArray || symptomsArray->empty()) {
            return symptomNotes ? 1 : 0;
        }
        return symptomNotes ? 2 : 1;
    case ExaminationSection:
        return caseSheetData && caseSheetData->examination() &&
                       caseSheetData->examination()->examinationNote
                   ? 1
                   : 0;
    case DiagnosisSection:
        return caseSheetData && caseSheetData->diagnosis() && diagnosisNotes ? 1 : 0;
    case PrescriptionSection: {
        const int drugs = prescriptionArray ? int(prescriptionArray->size()) : 0;
        const int drawing = prescriptionNotes ? 1 : 0;
        return drugs == 0 ? drawing : 1 + drugs + drawing;
    }
    default:
        return 0;
    }
}

qreal CaseSheetViewController::heightForRow(const IndexPath &indexPath) {
    const auto noteHeight = [this](auto part, auto member) -> qreal {
        return part ? (*part).*member : 0;
    };
    switch (indexPath.section) {
    case SymptomsSection: {
        const bool chips = symptomsArray && !symptomsArray->empty();
        if (chips && indexPath.row == 0) {
            return AutomaticDimension;
        }
        return noteHeight(caseSheetData->symptoms(), &caseSheetSymptoms::symptomNoteHeight);
    }
    case ExaminationSection:
        return noteHeight(caseSheetData->examination(),
                          &caseSheetExamination::examinationNoteHeight);
    case DiagnosisSection:
        return noteHeight(caseSheetData->diagnosis(), &caseSheetDiagnosis::diagnosisNoteHeight);
    case PrescriptionSection: {
        const int drugs = prescriptionArray ? int(prescriptionArray->size()) : 0;
        if (drugs > 0 && indexPath.row <= drugs) {
            return AutomaticDimension;
        }
        return noteHeight(caseSheetData->prescription(),
                          &caseSheetPrescription::prescriptionNoteHeight);
    }
    default:
        return AutomaticDimension;
    }
}

qreal CaseSheetViewController::drawingScale(const IndexPath &indexPath) const {
    const bool emptyList = !symptomsArray || symptomsArray->empty();
    return indexPath.section == SymptomsSection && indexPath.row == 0 && emptyList ? 0.8 : 1.0;
}

QWidget *CaseSheetViewController::cellForRow(const IndexPath &indexPath) {
    return makeRow(indexPath);
}

QWidget *CaseSheetViewController::makeRow(const IndexPath &indexPath) {
    const auto drawingRow = [&](const std::optional<Drawing> &drawing) {
        const qreal scale = drawingScale(indexPath);
        std::optional<Drawing> shown = drawing;
        if (shown && scale != 1.0) {
            shown = shown->transformed(QTransform::fromScale(scale, scale));
        }
        const qreal height = heightForRow(indexPath);
        return makeDrawingRow(shown, height < 0 ? 0 : height);
    };
    switch (indexPath.section) {
    case PatientDetailsSection: {
        auto *cell = new PatientDetailCell;
        cell->configure(patientDetails.get());
        return cell;
    }
    case SymptomsSection:
        if (symptomsArray && !symptomsArray->empty() && indexPath.row == 0) {
            return new CaseSheetChipsRow(chipNames(1));
        }
        return drawingRow(symptomNotes);
    case ExaminationSection:
        return drawingRow(caseSheetData->examination()
                              ? caseSheetData->examination()->examinationNote
                              : std::nullopt);
    case DiagnosisSection:
        return drawingRow(diagnosisNotes);
    case PrescriptionSection: {
        const int drugs = prescriptionArray ? int(prescriptionArray->size()) : 0;
        if (drugs > 0 && indexPath.row == 0) {
            auto *cell = new prescriptionCell;
            cell->configureTitleRow();
            return cell;
        }
        if (drugs > 0 && indexPath.row <= drugs) {
            auto *cell = new prescriptionCell;
            const DrugRef &drug = (*prescriptionArray)[indexPath.row - 1];
            configureDrugRow(*cell, drug ? *drug : Drug(std::nullopt, std::nullopt), indexPath.row);
            return cell;
        }
        return drawingRow(prescriptionNotes);
    }
    default:
        return makeSignatureView();
    }
}

QWidget *CaseSheetViewController::viewForHeader(int section) {
    return heightForHeader(section) > 0 ? makeSectionHeader(section) : nullptr;
}

QWidget *CaseSheetViewController::viewForFooter(int section) {
    return heightForFooter(section) > 0 ? makeSectionFooter(m_table->viewport()->width(), nullptr)
                                        : nullptr;
}

qreal CaseSheetViewController::heightForHeader(int section) {
    if (section == SignatureSection) {
        return 0;
    }
    return numberOfRows(section) > 0 ? HeaderHeight : 0;
}

qreal CaseSheetViewController::heightForFooter(int section) {
    if (section == PrescriptionSection || section == SignatureSection) {
        return 0;
    }
    return numberOfRows(section) > 0 ? CaseSheetPrint::FooterHeight : 0;
}

QWidget *CaseSheetViewController::makeSectionHeader(int section, QWidget *parent) {
    auto *header = new QLabel(parent);
    header->setObjectName(QStringLiteral("header"));
    header->setText(section >= 0 && section < CaseSheetSectionCount
                        ? QLatin1String(SectionTitles[section])
                        : QString());
    header->setContentsMargins(16, 0, 16, 0);
    header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = header->font();
    font.setPixelSize(18);
    font.setBold(true);
    header->setFont(font);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Theme::tintDark());
    header->setPalette(palette);
    return header;
}

QWidget *CaseSheetViewController::makeSectionFooter(int width, QWidget *parent) {
    auto *footer = new SectionFooter(parent);
    footer->resize(width, int(CaseSheetPrint::FooterHeight));
    return footer;
}

QStringList CaseSheetViewController::chipNames(int collectionTag) const {
    QStringList names;
    if (!caseSheetData) {
        return names;
    }
    if (collectionTag == 1) {
        if (caseSheetData->symptoms()) {
            for (const Symptom &symptom : caseSheetData->symptoms()->symptoms) {
                names.append(symptom.name.value_or(QString()));
            }
        }
    } else if (caseSheetData->diagnosis()) {
        for (const Diagnosis &diagnosis : caseSheetData->diagnosis()->diagnosis) {
            names.append(diagnosis.diagnosisName.value_or(QString()));
        }
    }
    return names;
}

QString CaseSheetViewController::appointmentId() const {
    return patientDetails ? patientDetails->appointmentId().value_or(QString()) : QString();
}

std::unique_ptr<CaseSheetPrintSheet> CaseSheetViewController::makePrintSheet(int) {
    const QSize screen = size().isEmpty() ? FallbackScreen : size();
    return std::make_unique<CaseSheetPrintSheet>(*this, m_letterhead, screen);
}

void CaseSheetViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void CaseSheetViewController::done() {
    uploadCaseSheet(UploadForm::ReturnHome);
}

void CaseSheetViewController::createPaginatedPdf() {
    setTableInset(int(margin));
    const QSize screen = size().isEmpty() ? FallbackScreen : size();
    auto sheet = makePrintSheet(screen.width());
    CaseSheetPdfPage page;
    page.size = QSizeF(screen);
    page.tableHeight = sheet->tableHeight;
    page.letterhead = sheet->headerTemplate;
    page.logo = Assets::image(QStringLiteral("logo"), QString());
    pdfData = createPaginatedCaseSheetPdf(*sheet, page);
}

void CaseSheetViewController::createUploadPdf() {
    const QSize screen = size().isEmpty() ? FallbackScreen : size();
    auto sheet = makePrintSheet(screen.width());
    const QSizeF page = caseSheetUploadPageSize(QSizeF(screen), QSizeF(sheet->contentSize));
    // The sheet is a hidden window of its own: a plain resize, since fixing a window's size
    // asks the platform to change the window's size hints.
    sheet->sheet()->resize(page.toSize());
    uploadPdfData = createSinglePagePdf(sheet->sheet());
}

void CaseSheetViewController::restoreLayout() {
    setTableInset(0);
}

void CaseSheetViewController::uploadCaseSheet(UploadForm form) {
    createUploadPdf();
    CaseSheetUploader::Options options;
    options.removesLoadingOverlayOnFailure = form == UploadForm::ReturnHome;
    CaseSheetUploader::upload(caseSheetFolder, dataBase, appointmentId(),
                              uploadPdfData.value_or(QByteArray()), options);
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
    uploadCaseSheet(UploadForm::Print);
}

void CaseSheetViewController::printControllerDidFinishJob(PrintController *) {
    restoreLayout();
}

void CaseSheetViewController::printControllerWillDismissPrinterOptions(PrintController *) {
    restoreLayout();
}

} // namespace vendara
