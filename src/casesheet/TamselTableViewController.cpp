/*
 * Builds the general examination form as an eleven-row table whose row widgets are all made once
 * in the constructor and handed back by cellForRow. Chip groups hold the findings to tick and
 * drawing rows hold the six scribble canvases, kept in canvasView1 to canvasView6. setAppointment
 * and viewDidLoad fill the header row from the appointment and date. Printing first scrolls
 * through the table so every row is made and laid out, then sorts the rows into three pages and
 * writes the PDF into pdfData, moving first responder between canvases around the print options.
 */
#include "casesheet/TamselTableViewController.h"

#include "casesheet/BarButton.h"
#include "casesheet/CaseSheetPdf.h"
#include "casesheet/CaseSheetPrintFile.h"
#include "platform/base/MainQueue.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/Assets.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>

namespace vendara {

namespace {

// The findings, as a clinic's general examination records them.
const QStringList GeneralFindings = {QObject::tr("Conscious"),   QObject::tr("Oriented"),
                                     QObject::tr("Cooperative"), QObject::tr("Pallor"),
                                     QObject::tr("Icterus"),     QObject::tr("Cyanosis"),
                                     QObject::tr("Clubbing"),    QObject::tr("Oedema")};
const QStringList Habits = {QObject::tr("Smoking"), QObject::tr("Alcohol"),
                            QObject::tr("Tobacco chewing")};
const QStringList Built = {QObject::tr("Thin"), QObject::tr("Average"), QObject::tr("Heavy")};
const QStringList Nourishment = {QObject::tr("Poorly nourished"),
                                 QObject::tr("Moderately nourished"),
                                 QObject::tr("Well nourished")};
const QStringList Obesity = {QObject::tr("Not obese"), QObject::tr("Obese")};
const QStringList OralHygiene = {QObject::tr("Good"), QObject::tr("Fair"), QObject::tr("Poor")};
const QStringList OtherExaminations = {
    QObject::tr("Lymphadenopathy"), QObject::tr("Thyroid swelling"),
    QObject::tr("Varicose veins"),  QObject::tr("Skin lesions"),
    QObject::tr("Joint deformity"), QObject::tr("Spinal deformity"),
    QObject::tr("Abnormal gait")};

// Rows 0 to 6 print on page 1, 7 to 9 on page 2, 10 on page 3.
constexpr int FirstRowOfPage2 = 7;
constexpr int FirstRowOfPage3 = 10;

} // namespace

// fingerDrawing is only stored here; viewWillAppear passes it to every canvas.
TamselTableViewController::TamselTableViewController(bool fingerDrawing, QWidget *parent)
    : TableViewController(TableView::Style::Plain, parent)
    , m_fingerDrawing(fingerDrawing) {
    setTitle(tr("General Examination"));
    m_back = barButton(tr("‹ Back"), this);
    m_print = barButton(tr("Print"), this);
    // The table's own back button is hidden in favour of m_back, whose click pops this controller
    // in back().
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_back);
    navigationItem().setRightBarButtonItem(m_print);
    connect(m_back, &QPushButton::clicked, this, &TamselTableViewController::back);
    connect(m_print, &QPushButton::clicked, this, &TamselTableViewController::printPage);

    // Scrolled by touch: the rows take the table's whole width, which the row heights follow.
    tableView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView()->setSeparatorsVisible(false);
    // The form prints its own rows: they stay made and laid out while it scrolls.
    tableView()->setKeepsAllRows(true);

    // Each group gets one chip per string. Its collection view is kept in a member so viewDidLoad
    // can set which groups allow several ticks.
    auto *general = new TamselChipGroup(tr("General condition"), GeneralFindings);
    auto *built = new TamselChipGroup(tr("Built"), Built);
    auto *nourishment = new TamselChipGroup(tr("Nourishment"), Nourishment);
    auto *obesity = new TamselChipGroup(tr("Obesity"), Obesity);
    auto *oralHygiene = new TamselChipGroup(tr("Oral hygiene"), OralHygiene);
    auto *habits = new TamselChipGroup(tr("Habits"), Habits);
    auto *other = new TamselChipGroup(tr("Other examinations"), OtherExaminations);
    collectionView1 = general->collectionView();
    builtCollectionView = built->collectionView();
    nourishmentCollectionView = nourishment->collectionView();
    obesityCollectionView = obesity->collectionView();
    oralHygeineCollectionView = oralHygiene->collectionView();
    habbitsCollectionView = habits->collectionView();
    otherExaminationsCollectionView = other->collectionView();

    // The second argument is the row's fixed height: 130 for the short areas, 380 for the two
    // system areas and 620 for the impression.
    auto *vitals = new TamselDrawingRow(
        tr("Vital signs: pulse, blood pressure, temperature, respiration"), 130);
    auto *head = new TamselDrawingRow(tr("Head, eyes, ears, nose and throat"), 130);
    auto *skin = new TamselDrawingRow(tr("Skin, hair and nails"), 130);
    auto *chest = new TamselDrawingRow(tr("Cardiovascular and respiratory systems"), 380);
    auto *abdomen = new TamselDrawingRow(tr("Abdomen, musculoskeletal and nervous systems"), 380);
    auto *impression = new TamselDrawingRow(tr("Impression and advice"), 620);
    canvasView1 = vitals->canvas();
    canvasView2 = head->canvas();
    canvasView3 = skin->canvas();
    canvasView4 = chest->canvas();
    canvasView5 = abdomen->canvas();
    canvasView6 = impression->canvas();

    // This order is the table's row order and also decides the pages. The header must be row 0
    // because configureHeader casts cells[0]. Rows 3 and 6 are the fixed-height shared rows whose
    // heights heightForRow sets.
    cells = {new TamselHeaderRow,
             new TamselChipsRow({general}, false),
             vitals,
             new TamselChipsRow({built, nourishment}, true),
             head,
             skin,
             new TamselChipsRow({obesity, oralHygiene}, true),
             new TamselChipsRow({habits, other}, false),
             chest,
             abdomen,
             impression};
    // The object name cell0 to cell10 doubles as the reuse identifier, so each row has its own
    // identifier and its widget is never handed to another row. Each widget is parented to the
    // table and hidden until the table shows it.
    for (int row = 0; row < RowCount; ++row) {
        // The table keeps each row's one widget when the row scrolls away and hands it back.
        cells[row]->setObjectName(QStringLiteral("cell%1").arg(row));
        TableView::setReuseIdentifier(cells[row], cells[row]->objectName());
        cells[row]->setParent(tableView());
        cells[row]->hide();
    }
}

TamselTableViewController::~TamselTableViewController() = default;

// The canvases come in row order: rows 2, 4, 5, 8, 9 and 10.
QList<ScribbleCanvas *> TamselTableViewController::canvases() const {
    return {canvasView1, canvasView2, canvasView3, canvasView4, canvasView5, canvasView6};
}

// The header row already exists from the constructor, so the header can be filled even before the
// view loads.
void TamselTableViewController::setAppointment(const CloudAppointmentData &given) {
    appointment = given;
    configureHeader();
}

// With no appointment, the name, details and id stay empty, but the date is still written. For
// example, a first name " Asha " and no last name give "Asha"; gender "F" and age "34" give "F, 34
// Years".
void TamselTableViewController::configureHeader() {
    QString name;
    QString details;
    QString patientId;
    if (appointment) {
        QStringList parts;
        for (const auto &part : {appointment->patientFirstName, appointment->patientLastName}) {
            if (part && !part->trimmed().isEmpty()) {
                parts.append(part->trimmed());
            }
        }
        name = parts.join(QLatin1Char(' '));
        QStringList about;
        if (appointment->patientGender && !appointment->patientGender->isEmpty()) {
            about.append(*appointment->patientGender);
        }
        if (appointment->patientAge && !appointment->patientAge->isEmpty()) {
            about.append(tr("%1 Years").arg(*appointment->patientAge));
        }
        details = about.join(QStringLiteral(", "));
        // The viewable id is preferred, then the internal id, then an empty string.
        patientId =
            appointment->patientViewableId.value_or(appointment->patientId.value_or(QString()));
    }
    // The date, or today when it is unset, is paired with noon and written as day, short month
    // name and four-digit year.
    const QString day = DateFormatter(QStringLiteral("d MMM yyyy"))
                            .string(QDateTime(date.value_or(QDate::currentDate()), QTime(12, 0)));
    // The cast holds because the constructor always puts a TamselHeaderRow in cells[0].
    static_cast<TamselHeaderRow *>(cells[0])->configure(name, details, patientId, day);
}

void TamselTableViewController::viewDidLoad() {
    // Several findings at once among the general condition, the habits and the other
    // examinations; one at a time elsewhere.
    collectionView1->setAllowsMultipleSelection(true);
    // The other four groups keep the collection view's default selection.
    habbitsCollectionView->setAllowsMultipleSelection(true);
    otherExaminationsCollectionView->setAllowsMultipleSelection(true);
    configureHeader();
    tableView()->setTableFooterView(new QWidget);
    TableViewController::viewDidLoad();
}

void TamselTableViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // Each area shows the tool picker while it is first responder; the first area starts.
    QList<ScribbleCanvas *> areas = canvases();
    // The canvases are walked from last to first, so canvasView1 is the last to appear; it then
    // takes first responder.
    for (auto it = areas.crbegin(); it != areas.crend(); ++it) {
        (*it)->appear(*it, m_fingerDrawing);
    }
    // There may be no picker for the window. In that case no observer is added.
    if (ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(this)) {
        picker->addObserver(this);
    }
    canvasView1->becomeFirstResponder();
}

void TamselTableViewController::resizeEvent(QResizeEvent *event) {
    // The width is read before the base class handles the resize, so rows are reloaded only when
    // the table's width really changed.
    const int before = tableView()->width();
    TableViewController::resizeEvent(event);
    // Rows 3 and 6 follow the width.
    if (isViewLoaded() && tableView()->width() != before) {
        tableView()->reloadRows({{0, 3}, {0, 6}});
    }
}

QWidget *TamselTableViewController::cellForRow(const IndexPath &indexPath) {
    return indexPath.row >= 0 && indexPath.row < RowCount ? cells[indexPath.row] : nullptr;
}

qreal TamselTableViewController::heightForRow(const IndexPath &indexPath) {
    if (indexPath.row == 3 || indexPath.row == 6) {
        // 48 is twice the side inset of 24 and 220 is the chip width. At a width of 768: 720 / 220
        // = 3.27 > 3, which gives 120. At 700: 652 / 220 = 2.96, which gives 180 for a second line
        // of chips. All other rows take their height from heightForWidth.
        return (width() - 48) / 220.0 > 3 ? 120 : 180;
    }
    return AutomaticDimension;
}

void TamselTableViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// Rows the table has not made yet are made by scrolling to each one's top. The scroll position is
// put back at the end. setKeepsAllRows keeps them made afterwards.
void TamselTableViewController::layOutAllRows() {
    TableView *table = tableView();
    QScrollBar *scroll = table->verticalScrollBar();
    const int kept = scroll->value();
    for (int row = 0; row < RowCount; ++row) {
        if (!table->cellForRow({0, row})) {
            scroll->setValue(table->rectForRow({0, row}).top());
        }
    }
    scroll->setValue(kept);
}

void TamselTableViewController::createPdf() {
    layOutAllRows();
    RowPagesPdf document;
    // Before the controller has a size, the page falls back to 768 by 1024.
    document.pageSize = QSizeF(size().isEmpty() ? QSize(768, 1024) : size());
    document.logo = Assets::image(QStringLiteral("logo"), QString());
    document.logoBandHeight = 60;
    document.pages = {{}, {}, {}};
    for (int row = 0; row < RowCount; ++row) {
        // With the page limits 7 and 10: rows 0 to 6 go to page 0, rows 7 to 9 to page 1 and row
        // 10 to page 2.
        const int page = row < FirstRowOfPage2 ? 0 : row < FirstRowOfPage3 ? 1 : 2;
        document.pages[size_t(page)].push_back(cells[row]);
    }
    // A fresh document every time.
    pdfData = createRowPagesPdf(document, &printedPageScales);
}

void TamselTableViewController::printPage() {
    // The first area leaves first responder, and so stops showing its tool picker, before the rows
    // are drawn into the PDF.
    canvasView1->resignFirstResponder();
    createPdf();
    PrintInfo info;
    info.jobName = QStringLiteral("Tamsel");
    info.duplex = PrintInfo::Duplex::ShortEdge;
    info.orientation = PrintInfo::Orientation::Portrait;
    // When printDocument returns false, the last area takes first responder at once. Otherwise
    // printControllerWillDismissPrinterOptions does it.
    if (!printDocument(pdfData, info, this, this)) {
        canvasView6->becomeFirstResponder();
    }
}

void TamselTableViewController::printControllerWillDismissPrinterOptions(PrintController *) {
    // Once the options are gone: the writing goes on in the last area.
    const QPointer<TamselTableViewController> self(this);
    // Posting runs the block after the current event. The QPointer turns it into nothing if the
    // controller is destroyed meanwhile, and clearing the current focus first lets canvasView6
    // take over.
    MainQueue::post([self] {
        if (!self) {
            return;
        }
        if (QWidget *focus = self->focusWidget()) {
            focus->clearFocus();
        }
        self->canvasView6->becomeFirstResponder();
    });
}

} // namespace vendara
