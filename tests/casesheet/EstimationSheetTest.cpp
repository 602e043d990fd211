// The treatment estimate sheet: its sums, its six rows whatever it is given, the sums in the
// device's locale, and printing it at the real IPP printer with filing in real storage.

#include "platform/ScreenTestSupport.h"
#include "support/PdfTools.h"
#include "support/ReceivedPrintJobs.h"
#include "support/ScopedEnv.h"
#include "support/SqliteStoreTest.h"
#include "support/WaitForPrintDialog.h"

#include "casesheet/EstimateFigures.h"
#include "casesheet/EstimationViewController.h"
#include "model/DocumentStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// One row of the sums table: the amount and discount percent passed to EstimateFigures::compute,
// the discount and payable it must produce, and whether each input must be judged valid.
struct FiguresCase {
    const char *name;
    std::optional<qint64> amount;
    std::optional<qint64> discount;
    double discountAmount;
    double payable;
    bool amountValid;
    bool discountValid;
};

class EstimateSums : public ::testing::TestWithParam<FiguresCase> {};

// Besides the sums, each case checks the en_US texts. A note appears exactly when its input is
// invalid, so an invalid amount or discount never passes silently.
TEST_P(EstimateSums, FollowTheDiscountAndNeverHideAnInvalidOne) {
    const FiguresCase &c = GetParam();
    const EstimateFigures figures = EstimateFigures::compute(c.amount, c.discount);
    EXPECT_DOUBLE_EQ(figures.discountAmount, c.discountAmount);
    EXPECT_DOUBLE_EQ(figures.payable, c.payable);
    EXPECT_EQ(figures.amountValid, c.amountValid);
    EXPECT_EQ(figures.discountValid, c.discountValid);
    const EstimateTexts texts = EstimateTexts::of(figures, QStringLiteral("en_US"));
    EXPECT_EQ(texts.discountNote.isEmpty(), c.discountValid) << texts.discountNote.toStdString();
    EXPECT_EQ(texts.amountNote.isEmpty(), c.amountValid) << texts.amountNote.toStdString();
}

// Worked cases: 12000 at 10 % gives 1200 off and 10800 payable. 999 at 15 % keeps the fractions,
// 149.85 off and 849.15 payable. 5000 at 150 % computes 7500 off but holds payable at 0 and flags
// the discount. A negative discount takes nothing off. A negative amount yields zeros and flags
// the amount. Missing inputs count as valid zeros.
INSTANTIATE_TEST_SUITE_P(
    Estimate, EstimateSums,
    ::testing::Values(FiguresCase{"TenPercent", 12000, 10, 1200, 10800, true, true},
                      FiguresCase{"NoDiscount", 12000, 0, 0, 12000, true, true},
                      FiguresCase{"OddPercentKeepsThePaise", 999, 15, 149.85, 849.15, true, true},
                      FiguresCase{"WholeAmountOff", 5000, 100, 5000, 0, true, true},
                      FiguresCase{"OverAHundredIsHeldAtZero", 5000, 150, 7500, 0, true, false},
                      FiguresCase{"NegativeIsNotASurcharge", 5000, -10, 0, 5000, true, false},
                      FiguresCase{"NegativeAmount", -300, 0, 0, 0, false, true},
                      FiguresCase{"NothingGiven", std::nullopt, std::nullopt, 0, 0, true, true}),
    [](const auto &info) { return info.param.name; });

// Builds a diagnosis carrying only its name, the one field the sheet's rows and printout are
// checked for here.
Diagnosis diagnosis(const QString &name) {
    Diagnosis made;
    made.diagnosisName = name;
    return made;
}

// A fixed patient whose name, gender, age and viewable id the label and PDF checks below expect.
// Only the appointment id varies, so the printer test can file against a stored appointment.
CloudAppointmentData patient(const QString &appointmentId) {
    CloudAppointmentData made;
    made.appointmentId = appointmentId;
    made.patientFirstName = QStringLiteral("Anita");
    made.patientLastName = QStringLiteral("Rao");
    made.patientAge = QStringLiteral("42");
    made.patientGender = QStringLiteral("Female");
    made.patientViewableId = QStringLiteral("VC-0042");
    return made;
}

// Collects the text of every label with that object name, joined by '|' in findChildren order. An
// empty result means no such label or only empty ones, which is how the tests check that a note is
// absent.
QString labelText(QWidget *root, const char *name) {
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>(QLatin1String(name))) {
        texts.append(label->text());
    }
    return texts.join(QLatin1Char('|'));
}

// ICU writes a no-break space inside some amounts; compare them as plain spaces.
QString plain(QString text) {
    return text.replace(QChar(0x00a0), QLatin1Char(' ')).replace(QChar(0x202f), QLatin1Char(' '));
}

// Each test gets the fixture's SQLite store and file storage. The sheet built over them is not
// owned by the fixture.
class EstimationScreen : public SqliteStoreAndFilesTest {
protected:
    EstimationViewController *screen() {
        // A fixed letterhead, so the clinic name can be looked for in the printed PDF.
        auto *made = new EstimationViewController(*m_store, *m_files,
                                                  CaseSheetLetterhead{QStringLiteral("Test Clinic"),
                                                                      QStringLiteral("1 Main Road"),
                                                                      QStringLiteral("+91 1234")});
        // 768 by 1024 is the page size the printed estimate is expected to have.
        made->resize(768, 1024);
        return made;
    }

    // The sheet on a navigation stack, shown as the doctor sees it.
    EstimationViewController *pushed(NavigationController &navigation,
                                     EstimationViewController *sheet) {
        navigation.resize(768, 1024);
        navigation.show();
        navigation.pushViewController(sheet, false);
        // Lets layout run so table cells and labels exist before the test reads them.
        settle(50);
        return sheet;
    }
};

// Inputs put straight into the sheet's fields before it is shown, and whether the invalid-discount
// note must then be visible.
struct GivenCase {
    const char *name;
    std::vector<Diagnosis> diagnoses;
    std::optional<qint64> amount;
    std::optional<qint64> discount;
    bool invalidShown;
};

class EstimationRows : public EstimationScreen, public ::testing::WithParamInterface<GivenCase> {};

TEST_P(EstimationRows, AreAlwaysTheSixPrototypesInOrder) {
    const GivenCase &c = GetParam();
    NavigationController navigation(new ViewController);
    EstimationViewController *sheet = screen();
    // Set before pushing, so the first layout already sees them.
    sheet->diagnosis = c.diagnoses;
    sheet->amount = c.amount;
    sheet->discount = c.discount;
    pushed(navigation, sheet);

    TableView *table = sheet->estimateTableView();
    ASSERT_EQ(table->numberOfSections(), 1);
    // Six rows whatever is given: no diagnoses, no amount or a 150 % discount change what the rows
    // show, not how many there are.
    ASSERT_EQ(table->numberOfRows(0), 6);
    int bottom = 0;
    for (int row = 0; row < 6; ++row) {
        QWidget *cell = table->cellForRow({0, row});
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->objectName(), QStringLiteral("indexPath%1").arg(row));
        const QRect frame = table->rectForRow({0, row});
        // Each row starts at or below the previous row's bottom, so no two rows overlap and their
        // order follows the index.
        EXPECT_GE(frame.top(), bottom) << row;
        EXPECT_GT(frame.height(), 0) << row;
        bottom = frame.bottom();
    }
    // An empty footer: nothing below the last row.
    ASSERT_TRUE(table->tableFooterView());
    EXPECT_EQ(table->tableFooterView()->height(), 0);
    EXPECT_EQ(!labelText(sheet, "invalidNote").isEmpty(), c.invalidShown);
}

// Only DiscountOf150 expects the note. A missing amount with a 10 % discount is not treated as
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Estimate, EstimationRows,
    ::testing::Values(
        GivenCase{"NothingGiven", {}, std::nullopt, std::nullopt, false},
        GivenCase{"NoDiagnoses", {}, 4000, 5, false},
        GivenCase{
            "NoAmount", {diagnosis(QStringLiteral("Frozen shoulder"))}, std::nullopt, 10, false},
        GivenCase{"DiscountOf150",
                  {diagnosis(QStringLiteral("Frozen shoulder")),
                   diagnosis(QStringLiteral("Plantar fasciitis"))},
                  8000,
                  150,
                  true}),
    [](const auto &info) { return info.param.name; });

// Expected amount, discount and payable texts for one locale, written with plain spaces to match
// what plain() produces.
struct LocaleCase {
    const char *name;
    const char *locale;
    const char *amount;
    const char *discount;
    const char *payable;
};

class EstimationLocales : public EstimationScreen,
                          public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(EstimationLocales, ShowWhatTheDoctorEnteredAndWhatIsPayable) {
    const LocaleCase &c = GetParam();
    NavigationController navigation(new ViewController);
    EstimationViewController *sheet = screen();
    sheet->locale = QLatin1String(c.locale);
    // Fixed so the date label's year can be checked.
    sheet->date = QDate(2026, 12, 13);
    // 123456 at 10 % gives 12345.60 off and 111110.40 payable, the figures each locale must
    // format.
    sheet->setEstimate({diagnosis(QStringLiteral("Frozen shoulder")),
                        diagnosis(QStringLiteral("Lumbar spondylosis"))},
                       123456, 10);
    sheet->setAppointment(patient(QStringLiteral("appt-1")));
    pushed(navigation, sheet);

    // plain() is applied to the label side only, since the expected strings are written with
    // ordinary spaces.
    EXPECT_EQ(plain(labelText(sheet, "amountLabel")), QString::fromUtf8(c.amount));
    EXPECT_EQ(plain(labelText(sheet, "discountLabel")), QString::fromUtf8(c.discount));
    EXPECT_EQ(plain(labelText(sheet, "payableLabel")), QString::fromUtf8(c.payable));
    // Two diagnoses fill two treatment labels, joined here in order.
    EXPECT_EQ(labelText(sheet, "treatmentLabel"),
              QStringLiteral("Frozen shoulder|Lumbar spondylosis"));
    EXPECT_EQ(labelText(sheet, "nameLabel"), QStringLiteral("Anita Rao"));
    // Gender and age are composed into one label.
    EXPECT_EQ(labelText(sheet, "ageLabel"), QStringLiteral("Female, 42 Years"));
    EXPECT_EQ(labelText(sheet, "patientIdLabel"), QStringLiteral("Patient ID: VC-0042"));
    EXPECT_TRUE(labelText(sheet, "dateLabel").contains(QStringLiteral("2026")));
    EXPECT_TRUE(labelText(sheet, "estimateNote").contains(QStringLiteral("not a bill")));
    EXPECT_TRUE(labelText(sheet, "invalidNote").isEmpty());
}

// India groups in lakhs (1,23,456.00) with the symbol first. Germany groups with dots, uses a
// decimal comma and puts the symbol after. Both show the discount with a minus sign.
INSTANTIATE_TEST_SUITE_P(Estimate, EstimationLocales,
                         ::testing::Values(LocaleCase{"India", "en_IN", "₹1,23,456.00",
                                                      "−₹12,345.60", "₹1,11,110.40"},
                                           LocaleCase{"Germany", "de_DE", "123.456,00 €",
                                                      "−12.345,60 €", "111.110,40 €"}),
                         [](const auto &info) { return info.param.name; });

// Only the root is left after the back button is tapped, so the sheet was popped and nothing else
// was pushed.
TEST_F(EstimationScreen, BackReturnsToTheDayView) {
    auto *root = new ViewController;
    NavigationController navigation(root);
    pushed(navigation, screen());
    tap(qobject_cast<EstimationViewController *>(navigation.topViewController())->backButton());
    EXPECT_TRUE(
        waitUntil([&] { return navigation.viewControllers() == QList<ViewController *>{root}; }));
}

// Here the sheet is never pushed, so the unique_ptr frees it. loadViewIfNeeded builds the views
// before the PDF is made.
TEST_F(EstimationScreen, PrintedEstimateIsOnePageWithTheSumsAsShown) {
    EstimationViewController *sheet = screen();
    std::unique_ptr<EstimationViewController> owned(sheet);
    sheet->locale = QStringLiteral("en_IN");
    // A 150 % discount, so the printout must carry the invalid-discount note and a payable of
    // ₹0.00.
    sheet->setEstimate({diagnosis(QStringLiteral("Frozen shoulder"))}, 8000, 150);
    sheet->setAppointment(patient(QStringLiteral("appt-1")));
    sheet->loadViewIfNeeded();
    sheet->createEstimatePdf();
    ASSERT_TRUE(sheet->pdfData);
    // The PDF tools read files, so the bytes are written into the test's temp dir first.
    const QString path = m_temp.filePath(QStringLiteral("estimate.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*sheet->pdfData);
    file.close();
    EXPECT_EQ(pdfPageCount(path), 1);
    // The page takes the sheet's own 768 by 1024 size.
    EXPECT_EQ(pdfPageSize(path), QSizeF(768, 1024));
    // simplified() collapses line breaks so phrases split across text runs still match.
    const QString text = plain(pdfText(path)).simplified();
    for (const QString &expected :
         {QStringLiteral("Test Clinic"), QStringLiteral("Treatment Estimate"),
          QStringLiteral("Anita Rao"), QStringLiteral("Frozen shoulder"),
          QStringLiteral("₹8,000.00"), QStringLiteral("Discount (150 %)"),
          QStringLiteral("Invalid discount"), QStringLiteral("₹0.00"), QStringLiteral("not a bill"),
          QStringLiteral("Doctor's signature")}) {
        EXPECT_TRUE(text.contains(expected))
            << expected.toStdString() << " in " << text.toStdString();
    }
}

// Reads an appointment's fields back from the store. A missing document or a failed read gives an
// empty map, as does a wait that runs out before the callback fires.
Value::Map fieldsOf(DocumentStore &store, const QString &id) {
    std::optional<Value::Map> fields;
    store.getDocument(store.document(QStringLiteral("appointments"), id),
                      [&](const DocumentSnapshot *snapshot, const StoreError *) {
                          fields =
                              snapshot && snapshot->exists() ? snapshot->fields() : Value::Map();
                      });
    waitUntil([&] { return fields.has_value(); });
    return fields.value_or(Value::Map());
}

} // namespace

// Needs the test IPP printer named by the environment. Without it the test is skipped rather than
// failed.
TEST_F(EstimationScreen, PrintsAtTheClinicPrinterAndIsFiledWithTheAppointment) {
    if (qEnvironmentVariableIsEmpty("VENDARA_TEST_PRINTER_URI")) {
        GTEST_SKIP() << "VENDARA_TEST_PRINTER_URI is not set (scripts/test starts an IPP printer)";
    }
    // HOME, the printer list and the CUPS server are redirected for the test's lifetime. The
    // printer list holds only the test URI, and the CUPS server path is a socket under the temp
    // dir that the test never creates.
    const ScopedEnv home("HOME", m_temp.filePath(QStringLiteral("home")).toUtf8());
    const ScopedEnv printers("VENDARA_PRINTERS", qgetenv("VENDARA_TEST_PRINTER_URI"));
    const ScopedEnv server("VENDARA_CUPS_SERVER",
                           m_temp.filePath(QStringLiteral("no-cupsd.sock")).toUtf8());
    // The appointment is stored first so the filed estimate can be linked from its document.
    const QString id = DocumentStore::generateId();
    bool stored = false;
    m_store->set(m_store->document(QStringLiteral("appointments"), id),
                 {{QStringLiteral("patient_name"), QStringLiteral("Anita")}},
                 DocumentStore::SetMode::Replace, [&](const StoreError *) { stored = true; });
    ASSERT_TRUE(waitUntil([&] { return stored; }));
    // Jobs already received under this name are remembered, so only the one this test sends is
    // matched.
    const QSet<QString> earlierJobs = receivedJobDocuments(QStringLiteral("Estimate"));

    NavigationController navigation(new ViewController);
    EstimationViewController *sheet = screen();
    sheet->setEstimate({diagnosis(QStringLiteral("Frozen shoulder"))}, 8000, 10);
    sheet->setAppointment(patient(id));
    pushed(navigation, sheet);

    tap(sheet->printButton());
    PrintController *printer = PrintController::shared();
    PrintOptionsViewController *dialog = waitForPrintDialog(*printer);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(printer->printInfo().jobName, QStringLiteral("Estimate"));
    // The copy count is hidden in the dialog, and below, the job must carry no copies attribute.
    EXPECT_FALSE(printer->showsNumberOfCopies());
    // The dialog prints a file named pdfName.pdf.
    EXPECT_EQ(QFileInfo(printer->printingItem().toLocalFile()).fileName(),
              QStringLiteral("pdfName.pdf"));
    // Exactly one printer is offered, the test one set in VENDARA_PRINTERS.
    ASSERT_EQ(dialog->printers().size(), 1);
    tap(dialog->printButton());

    std::optional<ReceivedJob> job;
    ASSERT_TRUE(waitUntil(
        [&] { return (job = newReceivedJob(QStringLiteral("Estimate"), earlierJobs)).has_value(); },
        20000));
    // Two-sided short-edge and portrait must reach the printer as IPP attributes.
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_SIDES")], QStringLiteral("two-sided-short-edge"));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_ORIENTATION_REQUESTED")],
              QStringLiteral("portrait"));
    EXPECT_EQ(job->attributes.count(QStringLiteral("IPP_COPIES")), 0u);
    EXPECT_EQ(pdfPageCount(job->document), 1);
    EXPECT_TRUE(pdfText(job->document).contains(QStringLiteral("Frozen shoulder")));

    // Filed at the job's start, beside the case sheet's name, and linked from the appointment.
    const QString object = QDir(m_temp.filePath(QStringLiteral("files")))
                               .filePath(id + QStringLiteral("-estimate.pdf"));
    // Polls the stored appointment for up to ten seconds until estimate_url appears.
    Value::Map fields;
    ASSERT_TRUE(waitUntil(
        [&] {
            fields = fieldsOf(*m_store, id);
            return fields.count(QStringLiteral("estimate_url")) > 0;
        },
        10000));
    // The link must be a local file URL to the filed object, and the case-sheet link must stay
    // unset.
    EXPECT_EQ(
        QUrl(fields[QStringLiteral("estimate_url")].toString().value_or(QString())).toLocalFile(),
        object);
    EXPECT_EQ(fields.count(QStringLiteral("case_sheet_url")), 0u);
    EXPECT_EQ(pdfPageCount(object), 1);
    // Waits for printing to end so no job is still running when the fixture tears down.
    ASSERT_TRUE(waitUntil([&] { return !printer->isPrinting(); }, 20000));
}
