// The case sheet screen: its rows as a consultation hands them over, its cells, its documents
// and finishing a consultation against a real SQLite store and a folder file storage.

#include "platform/ScreenTestSupport.h"
#include "support/PdfTools.h"
#include "support/ReceivedPrintJobs.h"
#include "support/ScopedEnv.h"
#include "support/SqliteStoreTest.h"
#include "support/WaitForPrintDialog.h"

#include "casesheet/CaseSheetViewController.h"
#include "model/DocumentStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/ink/ScribbleCanvas.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Row height returned when the table sizes the row itself; the cases compare against it.
constexpr qreal Auto = TableViewDataSource::AutomaticDimension;

// One stroke of 11 points: x runs from 40 to 340 in steps of 30, and y from 20 to bottom − 20. For
// bottom 150, that is 20 to 130. The same bottom always gives an equal drawing, so tests compare
// drawings by rebuilding them.
Drawing scribble(qreal bottom) {
    Drawing drawing;
    Stroke stroke;
    for (int i = 0; i <= 10; ++i) {
        stroke.points.push_back({QPointF(40 + 30 * i, 20 + (bottom - 40) * i / 10), 1.0, 0.01 * i});
    }
    drawing.append(stroke);
    return drawing;
}

// Every drug gets the same doses. The evening "½" lets tests check that non-ASCII text reaches the
// cell unchanged.
DrugRef drug(const QString &name) {
    auto made = std::make_shared<Drug>(qint64(1), name);
    made->morningCount = QStringLiteral("1");
    made->afterNoonCount = QStringLiteral("0");
    made->eveningCount = QStringLiteral("½");
    made->nightCount = QStringLiteral("1");
    made->takingType = QStringLiteral("After food");
    made->course = QStringLiteral("5 days");
    return made;
}

Symptom symptom(const QString &name) {
    Symptom made;
    made.name = name;
    return made;
}

// Name, ids and appointment time are fixed. Gender, age and diagnosis are left to the caller to
// test fallbacks. A store id passed as appointmentId makes filing target that document.
caseSheetPatientDetailsRef patient(std::optional<QString> gender, std::optional<QString> age,
                                   std::optional<std::vector<Diagnosis>> diagnosis,
                                   const QString &appointmentId = QStringLiteral("appt-1")) {
    return std::make_shared<caseSheetPatientDetails>(
        QStringLiteral("Anita"), age, gender, QStringLiteral("P-77"), QStringLiteral("VC-0042"),
        QDateTime(QDate(2026, 3, 9), QTime(10, 30)), diagnosis, 15, appointmentId);
}

// Field order matters: the cases brace-initialise as {symptoms, symptomDrawing,
// examinationDrawing, diagnosisDrawing, drugs, prescriptionDrawing}.
struct SheetParts {
    std::optional<std::vector<QString>> symptoms; // absent: no symptoms part
    bool symptomDrawing = false;
    bool examinationDrawing = false;
    bool diagnosisDrawing = false;
    int drugs = 0;
    bool prescriptionDrawing = false;
};

// The symptom drawing is attached only when a symptom list exists. The drawing heights 150, 110,
// 90 and 120 differ so a height shows which drawing it came from. Examination, diagnosis and
// prescription are always passed, empty unless asked for.
CaseSheetModalRef makeSheet(const SheetParts &parts,
                            caseSheetPatientDetailsRef details = patient({}, {}, {})) {
    std::optional<caseSheetSymptoms> symptoms;
    if (parts.symptoms) {
        symptoms = caseSheetSymptoms{};
        for (const QString &name : *parts.symptoms) {
            symptoms->symptoms.push_back(symptom(name));
        }
        if (parts.symptomDrawing) {
            symptoms->symptomNotes = scribble(150);
            symptoms->symptomNoteHeight = 150;
        }
    }
    caseSheetExamination examination;
    if (parts.examinationDrawing) {
        examination = {scribble(110), 110};
    }
    caseSheetDiagnosis diagnosis;
    if (parts.diagnosisDrawing) {
        diagnosis.diagnosisNotes = scribble(90);
        diagnosis.diagnosisNoteHeight = 90;
    }
    caseSheetPrescription prescription;
    for (int i = 0; i < parts.drugs; ++i) {
        prescription.prescription.push_back(drug(QStringLiteral("Drug %1").arg(i + 1)));
    }
    if (parts.prescriptionDrawing) {
        prescription.prescriptionNotes = scribble(120);
        prescription.prescriptionNoteHeight = 120;
    }
    return std::make_shared<CaseSheetModal>(std::move(details), symptoms, examination, diagnosis,
                                            prescription);
}

// A folder file storage and a SQLite store holding one appointment, both real.
class CaseSheetScreen : public SqliteStoreAndFilesTest {
protected:
    // The data is set before loadViewIfNeeded, so the table is built from it. 768 × 1024 matches
    // the page size checked by the print tests.
    std::unique_ptr<CaseSheetViewController> screen(const CaseSheetModalRef &sheet) {
        auto made = std::make_unique<CaseSheetViewController>(
            *m_store, *m_files,
            CaseSheetLetterhead{QStringLiteral("Test Clinic"), QStringLiteral("1 Main Road"),
                                QStringLiteral("+91 1234")});
        made->setCaseSheetData(sheet);
        made->resize(768, 1024);
        made->loadViewIfNeeded();
        return made;
    }
};

struct RowsCase {
    const char *name;
    SheetParts parts;
    // Expected row count for each of the six sections.
    std::array<int, 6> rows;
    // Heights of the rows of sections 1 and 4, in order.
    std::vector<qreal> symptomHeights;
    std::vector<qreal> prescriptionHeights;
};

const char *const Titles[] = {"Patient Details", "Symptoms",     "On Examination",
                              "Diagnosis",       "Prescription", ""};

// Sums the table's row rectangles for one section, giving the offset of its footer below the
// header.
int rowsHeight(TableView &table, int section) {
    int height = 0;
    for (int r = 0; r < table.numberOfRows(section); ++r) {
        height += table.rectForRow({section, r}).height();
    }
    return height;
}

class CaseSheetRows : public CaseSheetScreen, public ::testing::WithParamInterface<RowsCase> {};

// For each section with rows: header 36 high except on section 5, and footer 12 high only on
// sections 0 to 3. Sections without rows get neither, so their views are null.
TEST_P(CaseSheetRows, FollowTheConsultation) {
    const RowsCase &c = GetParam();
    auto sheet = screen(makeSheet(c.parts));
    ASSERT_EQ(sheet->numberOfSections(), 6);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(sheet->numberOfRows(s), c.rows[s]) << "section " << s;
        const bool rows = c.rows[s] > 0;
        EXPECT_EQ(sheet->heightForHeader(s), rows && s != 5 ? 36 : 0) << "section " << s;
        EXPECT_EQ(sheet->heightForFooter(s), rows && s < 4 ? 12 : 0) << "section " << s;
        // The table shows the same: a titled header 36 high, a footer 12 high with its rule.
        TableView *table = sheet->caseSheetTableView();
        QWidget *header = table->headerView(s);
        ASSERT_EQ(header != nullptr, rows && s != 5) << "section " << s;
        if (header) {
            EXPECT_EQ(header->height(), 36);
            auto *title = qobject_cast<QLabel *>(header);
            ASSERT_TRUE(title);
            EXPECT_EQ(title->text(), QString::fromLatin1(Titles[s]));
        }
        QWidget *footer = table->footerView(s);
        ASSERT_EQ(footer != nullptr, rows && s < 4) << "section " << s;
        if (footer) {
            EXPECT_EQ(footer->height(), 12);
            // QRect::bottom() is top + height − 1, hence the + 1 to reach the first row.
            EXPECT_EQ(footer->geometry().top(),
                      header->geometry().bottom() + 1 + rowsHeight(*table, s));
            // The rule: rows 8 to 11 grey 241 across the whole width, white above.
            const QImage shown = footer->grab().toImage();
            // Samples the left edge, the middle and the right edge, so the rule must span the full
            // width.
            for (const int x : {0, footer->width() / 2, footer->width() - 1}) {
                EXPECT_EQ(shown.pixelColor(x, 8), QColor(241, 241, 241)) << x;
                EXPECT_EQ(shown.pixelColor(x, 11), QColor(241, 241, 241)) << x;
                EXPECT_NE(shown.pixelColor(x, 7), QColor(241, 241, 241)) << x;
            }
        }
    }
    std::vector<qreal> heights;
    for (int r = 0; r < c.rows[1]; ++r) {
        heights.push_back(sheet->heightForRow({1, r}));
    }
    EXPECT_EQ(heights, c.symptomHeights);
    heights.clear();
    for (int r = 0; r < c.rows[4]; ++r) {
        heights.push_back(sheet->heightForRow({4, r}));
    }
    EXPECT_EQ(heights, c.prescriptionHeights);
    // Patient and signature rows always size themselves.
    EXPECT_EQ(sheet->heightForRow({0, 0}), Auto);
    EXPECT_EQ(sheet->heightForRow({5, 0}), Auto);
}

const std::vector<QString> Fever{QStringLiteral("Fever"), QStringLiteral("Cough")};

// In ThreeDrugsAndDrawing, symptoms get a chips row and a drawing row (2), examination and
// diagnosis one drawing each, and prescription a title, 3 drugs and a drawing (5). The lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    CaseSheet, CaseSheetRows,
    ::testing::Values(
        RowsCase{"NoDrawingsNoDrugs", {Fever}, {1, 1, 0, 0, 0, 1}, {Auto}, {}},
        RowsCase{"NoSymptomsPartAtAll", {}, {1, 0, 0, 0, 0, 1}, {}, {}},
        RowsCase{"ThreeDrugsAndDrawing",
                 {Fever, true, true, true, 3, true},
                 {1, 2, 1, 1, 5, 1},
                 {Auto, 150},
                 {Auto, Auto, Auto, Auto, 120}},
        RowsCase{"ThreeDrugsNoDrawing",
                 {Fever, false, false, false, 3},
                 {1, 1, 0, 0, 4, 1},
                 {Auto},
                 {Auto, Auto, Auto, Auto}},
        RowsCase{"DrawingButNoDrugs",
                 {Fever, false, false, false, 0, true},
                 {1, 1, 0, 0, 1, 1},
                 {Auto},
                 {120}},
        RowsCase{"EmptySymptomListWithDrawing",
                 {std::vector<QString>{}, true},
                 {1, 1, 0, 0, 0, 1},
                 {150},
                 {}},
        RowsCase{
            "EmptySymptomListNoDrawing", {std::vector<QString>{}}, {1, 0, 0, 0, 0, 1}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The canvas is the child tagged 1 inside a row; null if the row has none.
ScribbleCanvas *canvasOf(QWidget *row) {
    return qobject_cast<ScribbleCanvas *>(viewWithTag(row, 1));
}

// With no symptom list, the drawing is scaled to 0.8 while its row keeps the full 150. With a
// list, the chips take row 0 and the drawing follows unscaled in row 1.
TEST_F(CaseSheetScreen, SymptomsDrawingIsShownAtEightTenthsOnlyWithoutASymptomList) {
    const Drawing drawn = scribble(150);
    auto alone = screen(makeSheet({std::vector<QString>{}, true}));
    // cellForRow hands back a widget the test deletes itself.
    std::unique_ptr<QWidget> row(alone->cellForRow({1, 0}));
    ASSERT_TRUE(canvasOf(row.get()));
    EXPECT_EQ(canvasOf(row.get())->drawing(), drawn.transformed(QTransform::fromScale(0.8, 0.8)));
    EXPECT_EQ(row->height(), 150);

    auto withList = screen(makeSheet({Fever, true}));
    std::unique_ptr<QWidget> chips(withList->cellForRow({1, 0}));
    ASSERT_TRUE(qobject_cast<CaseSheetChipsRow *>(chips.get()));
    EXPECT_EQ(qobject_cast<CaseSheetChipsRow *>(chips.get())->chips().size(), 2);
    std::unique_ptr<QWidget> drawingRow(withList->cellForRow({1, 1}));
    ASSERT_TRUE(canvasOf(drawingRow.get()));
    EXPECT_EQ(canvasOf(drawingRow.get())->drawing(), drawn);
}

TEST_F(CaseSheetScreen, PrescriptionRowsAreTitleThenNumberedDrugsThenDrawing) {
    auto sheet = screen(makeSheet({Fever, false, false, false, 3, true}));
    std::unique_ptr<QWidget> title(sheet->cellForRow({4, 0}));
    auto *titleRow = qobject_cast<prescriptionCell *>(title.get());
    ASSERT_TRUE(titleRow);
    const QStringList titles{titleRow->serialNumberLabel->text(), titleRow->drugNameLabel->text(),
                             titleRow->morningLabel->text(),      titleRow->afterNoonLabel->text(),
                             titleRow->eveningLabel->text(),      titleRow->nightLabel->text(),
                             titleRow->takingTypeLabel->text(),   titleRow->courseLabel->text()};
    // Column titles in left-to-right order, and the title row's grey background.
    EXPECT_EQ(titles, QStringList({"S.NO", "DRUG NAME", "M", "A", "E", "N", "FOOD", "COURSE"}));
    EXPECT_EQ(titleRow->titleBackgroundView->palette().color(QPalette::Window),
              QColor::fromRgbF(0.9490196078431372, 0.9490196078431372, 0.9490196078431372));
    for (int r = 1; r <= 3; ++r) {
        std::unique_ptr<QWidget> cell(sheet->cellForRow({4, r}));
        auto *drugRow = qobject_cast<prescriptionCell *>(cell.get());
        ASSERT_TRUE(drugRow) << r;
        EXPECT_EQ(drugRow->serialNumberLabel->text(), QString::number(r));
        // The name is shown with five leading spaces, and serial numbers start at 1 for the first
        // drug row.
        EXPECT_EQ(drugRow->drugNameLabel->text(), QStringLiteral("     Drug %1").arg(r));
        EXPECT_EQ(drugRow->eveningLabel->text(), QStringLiteral("½"));
        EXPECT_EQ(drugRow->takingTypeLabel->text(), QStringLiteral("After food"));
        EXPECT_EQ(drugRow->titleBackgroundView->palette().color(QPalette::Window),
                  QColor(Qt::white));
    }
    std::unique_ptr<QWidget> drawingRow(sheet->cellForRow({4, 4}));
    ASSERT_TRUE(canvasOf(drawingRow.get()));
    EXPECT_EQ(canvasOf(drawingRow.get())->drawing(), scribble(120));
}

// Missing gender or age fall back to "Male" and "18". An empty diagnosis list titles the cell
// COMPLAINT. A non-empty or absent list titles it DIAGNOSIS; names are joined with ", ", and an
// absent list leaves the text empty.
TEST(CaseSheetCells, PatientRowFallsBackToDefaultsAndNamesTheDiagnoses) {
    Diagnosis migraine;
    migraine.diagnosisName = QStringLiteral("Migraine");
    Diagnosis strain;
    strain.diagnosisName = QStringLiteral("Neck strain");
    struct Case {
        caseSheetPatientDetailsRef details;
        QString age;
        QString title;
        QString complaint;
    } cases[] = {
        {patient({}, {}, std::vector<Diagnosis>{}), "Male, 18 Years", "COMPLAINT", ""},
        {patient(QStringLiteral("Female"), QStringLiteral("34"),
                 std::vector<Diagnosis>{migraine, strain}),
         "Female, 34 Years", "DIAGNOSIS", "Migraine, Neck strain"},
        {patient({}, QStringLiteral("60"), std::nullopt), "Male, 60 Years", "DIAGNOSIS", ""},
    };
    for (const Case &c : cases) {
        PatientDetailCell cell;
        cell.configure(c.details.get());
        EXPECT_EQ(cell.nameLabel->text(), QStringLiteral("Anita"));
        EXPECT_EQ(cell.ageLabel->text(), c.age);
        EXPECT_EQ(cell.patienIdLabel->text(), QStringLiteral("VC-0042"));
        EXPECT_EQ(cell.dateLabel->text(), QStringLiteral("09/03/2026"));
        EXPECT_EQ(cell.complaintTitleLabel->text(), c.title);
        EXPECT_EQ(cell.complaintLabel->text(), c.complaint);
    }
    // Without an appointment date the sheet is dated today.
    PatientDetailCell undated;
    // All fields absent: the date and age fall back to defaults.
    undated.configure(std::make_shared<caseSheetPatientDetails>(
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt)
                          .get());
    EXPECT_EQ(undated.dateLabel->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(undated.ageLabel->text(), QStringLiteral("Male, 18 Years"));
}

// Width is the name's advance in the chip font plus 50, and height is always 40. An empty name
// therefore gives exactly 50.
TEST(CaseSheetCells, ChipIsFortyHighAndFiftyWiderThanItsName) {
    const QFontMetricsF metrics(CaseSheetCollectionCell::font());
    for (const QString &name :
         {QStringLiteral("Cold"), QStringLiteral("Lower back pain"), QString()}) {
        const QSizeF size = CaseSheetCollectionCell::sizeFor(name);
        EXPECT_DOUBLE_EQ(size.width(), metrics.horizontalAdvance(name) + 50) << name.toStdString();
        EXPECT_EQ(size.height(), 40);
    }
    EXPECT_DOUBLE_EQ(CaseSheetCollectionCell::sizeFor(QString()).width(), 50);
}

// createPaginatedPdf switches to the print layout (leading 12) and fills pdfData. restoreLayout
// puts leading and trailing back to 0.
TEST_F(CaseSheetScreen, PrintedSheetHasTheSectionsInOrderAndTheScreenComesBackAfterwards) {
    auto sheet = screen(makeSheet({Fever, true, true, true, 3, true}));
    sheet->createPaginatedPdf();
    EXPECT_EQ(sheet->tableViewLeading(), 12);
    ASSERT_TRUE(sheet->pdfData);
    const QString path = m_temp.filePath(QStringLiteral("printed.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*sheet->pdfData);
    file.close();
    const QString text = pdfText(path).simplified();
    QStringList order{"Test Clinic", "Patient Details", "Anita",     "Symptoms",
                      "Fever",       "On Examination",  "Diagnosis", "Prescription",
                      "DRUG NAME",   "Drug 1",          "Drug 2",    "Drug 3"};
    // Each word is searched from the previous match, so the list's order is checked. A missing
    // word keeps the position, so later words are still checked.
    qsizetype at = 0;
    for (const QString &word : order) {
        const qsizetype found = text.indexOf(word, at);
        EXPECT_GE(found, 0) << word.toStdString() << " in " << text.toStdString();
        at = found < 0 ? at : found;
    }
    EXPECT_EQ(pdfPageSize(path), QSizeF(768, 1024));
    sheet->restoreLayout();
    EXPECT_EQ(sheet->tableViewLeading(), 0);
    EXPECT_EQ(sheet->tableViewTrailing(), 0);
}

TEST_F(CaseSheetScreen, DoneReturnsAtOnceAndFilesTheSheetWithItsAddress) {
    const QString id = DocumentStore::generateId();
    bool stored = false;
    // Seeds the appointment document, so the later write of the sheet's address has a document to
    // land on.
    m_store->set(m_store->document(QStringLiteral("appointments"), id),
                 {{QStringLiteral("patient_name"), QStringLiteral("Anita")}},
                 DocumentStore::SetMode::Replace, [&](const StoreError *e) {
                     EXPECT_FALSE(e);
                     stored = true;
                 });
    ASSERT_TRUE(waitUntil([&] { return stored; }));

    auto *root = new ViewController;
    NavigationController navigation(root);
    navigation.resize(768, 1024);
    navigation.show();
    auto owned = screen(makeSheet({Fever, false, false, false, 2, true}, patient({}, {}, {}, id)));
    // The QPointer is cleared if the screen is deleted after being popped.
    QPointer<CaseSheetViewController> sheet = owned.release();
    navigation.pushViewController(sheet, false);
    settle(50);
    ASSERT_EQ(navigation.viewControllers().size(), 2);

    // Done pops back to the root at once, before filing finishes.
    tap(sheet->doneButton());
    EXPECT_EQ(navigation.viewControllers(), QList<ViewController *>{root});

    // The folder storage is expected to keep the sheet under files as <appointment id>.pdf.
    const QString object = QDir(m_temp.filePath(QStringLiteral("files"))).filePath(id + ".pdf");
    std::optional<QString> address;
    // Polls for up to 10 s. Each poll reads the document and waits for its own callback until
    // case_sheet_url appears.
    ASSERT_TRUE(waitUntil(
        [&] {
            bool done = false;
            m_store->getDocument(m_store->document(QStringLiteral("appointments"), id),
                                 [&](const DocumentSnapshot *snapshot, const StoreError *) {
                                     if (snapshot && snapshot->exists()) {
                                         const Value::Map fields = snapshot->fields();
                                         auto found = fields.find(QStringLiteral("case_sheet_url"));
                                         if (found != fields.end()) {
                                             address = found->second.toString();
                                         }
                                     }
                                     done = true;
                                 });
            waitUntil([&] { return done; });
            return address.has_value();
        },
        10000));
    EXPECT_TRUE(QFile::exists(object));
    // The stored address is a file URL of that same object.
    EXPECT_EQ(QUrl(*address).toLocalFile(), object);
    QFile pdf(object);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(object), 1);
}

TEST_F(CaseSheetScreen, CancelledPrintStoresNothingAndRestoresTheLayout) {
    // The printed file goes to the documents folder of a home of our own.
    const ScopedEnv home("HOME", m_temp.filePath(QStringLiteral("home")).toUtf8());

    auto *root = new ViewController;
    NavigationController navigation(root);
    navigation.resize(768, 1024);
    navigation.show();
    auto noPatientId = std::make_shared<caseSheetPatientDetails>(
        QStringLiteral("Anita"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, QStringLiteral("appt-print"));
    QPointer<CaseSheetViewController> sheet =
        screen(makeSheet({Fever, false, false, false, 2}, noPatientId)).release();
    navigation.pushViewController(sheet, false);
    settle(50);

    // While the print options are up, the screen stays in its print layout.
    tap(sheet->printButton());
    PrintController *printer = PrintController::shared();
    ASSERT_TRUE(waitUntil([&] { return printer->printerOptions() != nullptr; }));
    EXPECT_EQ(sheet->tableViewLeading(), 12);
    EXPECT_EQ(printer->printInfo().jobName, QStringLiteral("Vendara"));
    EXPECT_EQ(printer->printInfo().duplex, PrintInfo::Duplex::ShortEdge);
    EXPECT_EQ(printer->printInfo().orientation, PrintInfo::Orientation::Portrait);
    // The options hide the copy count. The file handed to the printer has a fixed name and lies
    // under the temporary home.
    EXPECT_FALSE(printer->showsNumberOfCopies());
    const QString printed = printer->printingItem().toLocalFile();
    EXPECT_EQ(QFileInfo(printed).fileName(), QStringLiteral("pdfName.pdf"));
    EXPECT_TRUE(printed.startsWith(m_temp.filePath(QStringLiteral("home"))))
        << printed.toStdString();
    EXPECT_EQ(pdfPageCount(printed), 1);

    // dismiss(false) cancels. The layout is restored and, after a 200 ms wait, nothing has been
    // filed.
    printer->dismiss(false);
    ASSERT_TRUE(waitUntil([&] { return printer->printerOptions() == nullptr; }));
    EXPECT_EQ(sheet->tableViewLeading(), 0);
    EXPECT_EQ(sheet->tableViewTrailing(), 0);
    settle(200);
    EXPECT_TRUE(QDir(m_temp.filePath(QStringLiteral("files")))
                    .entryList(QDir::Files | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace

TEST_F(CaseSheetScreen, PrintedSheetReachesThePrinterPaginatedAndIsFiledAtJobStart) {
    // Skipped unless a test printer URI is given.
    if (qEnvironmentVariableIsEmpty("VENDARA_TEST_PRINTER_URI")) {
        GTEST_SKIP() << "VENDARA_TEST_PRINTER_URI is not set (scripts/test starts an IPP printer)";
    }
    // The clinic's printer from the configuration; no scheduler of this machine.
    const ScopedEnv home("HOME", m_temp.filePath(QStringLiteral("home")).toUtf8());
    const ScopedEnv printers("VENDARA_PRINTERS", qgetenv("VENDARA_TEST_PRINTER_URI"));
    // The scheduler socket points at a path in the temp folder that is never created, so only the
    // configured printer is offered.
    const ScopedEnv server("VENDARA_CUPS_SERVER",
                           m_temp.filePath(QStringLiteral("no-cupsd.sock")).toUtf8());
    const QString id = DocumentStore::generateId();
    bool stored = false;
    m_store->set(m_store->document(QStringLiteral("appointments"), id),
                 {{QStringLiteral("patient_name"), QStringLiteral("Anita")}},
                 DocumentStore::SetMode::Replace, [&](const StoreError *) { stored = true; });
    ASSERT_TRUE(waitUntil([&] { return stored; }));

    auto *root = new ViewController;
    NavigationController navigation(root);
    navigation.resize(768, 1024);
    navigation.show();
    // Twelve drugs make the sheet taller than the screen: the prescription gets page 2.
    const QString patientId = uniqueJobName(QStringLiteral("P"));
    auto details = std::make_shared<caseSheetPatientDetails>(
        QStringLiteral("Anita"), QStringLiteral("41"), QStringLiteral("Female"), patientId,
        QStringLiteral("VC-0042"), QDateTime(QDate(2026, 3, 9), QTime(10, 30)), std::nullopt, 15,
        id);
    QPointer<CaseSheetViewController> sheet =
        screen(makeSheet({Fever, true, true, true, 12, true}, details)).release();
    navigation.pushViewController(sheet, false);
    settle(50);

    tap(sheet->printButton());
    PrintController *printer = PrintController::shared();
    PrintOptionsViewController *dialog = waitForPrintDialog(*printer);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->printers().size(), 1);
    const QString printed = printer->printingItem().toLocalFile();
    tap(dialog->printButton());

    std::optional<ReceivedJob> job;
    // Waits up to 20 s for the printer to receive the job.
    ASSERT_TRUE(waitUntil([&] { return (job = receivedJob(patientId)).has_value(); }, 20000));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_SIDES")], QStringLiteral("two-sided-short-edge"));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_ORIENTATION_REQUESTED")],
              QStringLiteral("portrait"));
    // No copies attribute is sent, in line with the hidden copy count.
    EXPECT_EQ(job->attributes.count(QStringLiteral("IPP_COPIES")), 0u);
    ASSERT_EQ(pdfPageCount(job->document), 2);
    EXPECT_EQ(pdfPageCount(printed), 2);
    const QString first = pdfText(job->document, 1);
    const QString second = pdfText(job->document, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("On Examination")) &&
                first.contains(QStringLiteral("Diagnosis")))
        << first.toStdString();
    // The drug table starts on page 2, so page 1 has no drug column titles.
    EXPECT_FALSE(first.contains(QStringLiteral("DRUG NAME"))) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Prescription")) &&
                second.contains(QStringLiteral("Drug 1")) &&
                second.contains(QStringLiteral("Drug 12")))
        << second.toStdString();

    // The job's start filed the sheet; its end gave the screen its layout back.
    ASSERT_TRUE(waitUntil([&] { return !printer->isPrinting(); }, 20000));
    // After the job ends, the screen's leading is back to 0.
    EXPECT_EQ(sheet->tableViewLeading(), 0);
    // Filing started at job start leaves files/<id>.pdf; the test waits up to 10 s for it.
    ASSERT_TRUE(waitUntil(
        [&] { return QFileInfo::exists(m_temp.filePath(QStringLiteral("files/")) + id + ".pdf"); },
        10000));
}
