// The general examination form driven as a doctor would: its rows at two widths, ticking
// findings, writing in its areas with the tool picker, and its three printed pages (also at
// the real IPP printer).

#include "platform/ScreenTestSupport.h"
#include "support/PdfTools.h"
#include "support/ReceivedPrintJobs.h"
#include "support/ScopedEnv.h"
#include "support/WaitForPrintDialog.h"

#include "casesheet/CaseSheetPdf.h"
#include "casesheet/CaseSheetPrintFile.h"
#include "casesheet/TamselTableViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/ink/ScribbleCanvas.h"
#include "platform/ui/ink/ToolPicker.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vendara;
using namespace vendara::test;

namespace {

// The form pushed on a window's navigation stack at `size`, as the day view opens it.
class TamselForm : public ::testing::Test {
protected:
    // Every form test runs with HOME inside its own temp dir, restored when the fixture's
    // ScopedEnv is destroyed.
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        m_home =
            std::make_unique<ScopedEnv>("HOME", m_temp.filePath(QStringLiteral("home")).toUtf8());
    }

    // The window is made taller by the navigation bar's height so the pushed form itself gets
    // exactly `size`, which the width and height checks rely on.
    TamselTableViewController *open(QSize size = QSize(768, 1024)) {
        m_window = std::make_unique<Window>();
        m_navigation = new NavigationController(new ViewController);
        m_window->setRootViewController(m_navigation);
        m_window->resize(size.width(), size.height() + NavigationBarSpace);
        m_window->show();
        settle(50);
        auto *form = new TamselTableViewController;
        CloudAppointmentData appointment;
        // The patient name and id the first printed page is checked for.
        appointment.patientFirstName = QStringLiteral("Anita");
        appointment.patientLastName = QStringLiteral("Rao");
        appointment.patientViewableId = QStringLiteral("VC-0042");
        form->setAppointment(appointment);
        m_navigation->pushViewController(form, false);
        // Lets the push and the form's layout finish before the caller touches its rows or
        // canvases.
        settle(100);
        return form;
    }

    // Draws a short stroke across the middle of `canvas` with the mouse, as the stylus would.
    static void write(ScribbleCanvas *canvas) {
        // Starts a quarter in from the left at mid-height. Ten moves step 12 points right, dipping
        // 8 points on odd steps, and the release lands 120 points to the right.
        const QPoint from(canvas->width() / 4, canvas->height() / 2);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(canvas, from + QPoint(i * 12, (i % 2) * 8));
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(120, 0));
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void.
    QString savePdf(const QByteArray &pdf, const QString &name) {
        const QString path = m_temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    // The extra window height added in open().
    static constexpr int NavigationBarSpace = NavigationBar::Height;
    QTemporaryDir m_temp;
    std::unique_ptr<ScopedEnv> m_home;
    std::unique_ptr<Window> m_window;
    NavigationController *m_navigation = nullptr;
};

// Taps the chip of `item` in `view`.
void tapChip(CollectionView *view, int item) {
    // An ASSERT here only returns from this helper; the calling test goes on.
    CollectionViewCell *chip = view->cellForItem({0, item});
    ASSERT_TRUE(chip) << item;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, chip->geometry().center());
}

// Sorted so the comparison does not depend on the order the view reports its selections in.
QList<int> selectedItems(CollectionView *view) {
    QList<int> items;
    for (const ItemIndexPath &path : view->indexPathsForSelectedItems()) {
        items.append(path.item);
    }
    std::sort(items.begin(), items.end());
    return items;
}

// A form width and the fixed height rows 3 and 6 must then have.
struct WidthCase {
    int width;
    int fixedRowHeight;
};

class TamselWidths : public TamselForm, public ::testing::WithParamInterface<WidthCase> {};

// Narrowing the form from 800 to 700 raises the fixed row height from 120 to 180. The loop then
// checks that each chip of the four single-choice views still ends within its view.
TEST_P(TamselWidths, GiveRowsThreeAndSixTheirHeightWithEveryChipInside) {
    TamselTableViewController *form = open(QSize(GetParam().width, 1024));
    ASSERT_EQ(form->width(), GetParam().width);
    TableView *table = form->tableView();
    // The form has eleven rows in one section.
    ASSERT_EQ(table->numberOfRows(0), 11);
    for (int row : {3, 6}) {
        EXPECT_EQ(table->rectForRow({0, row}).height(), GetParam().fixedRowHeight) << row;
    }
    // No chip of those rows is cut off by the row's height.
    for (CollectionView *view : {form->builtCollectionView, form->nourishmentCollectionView,
                                 form->obesityCollectionView, form->oralHygeineCollectionView}) {
        const int chips = view->numberOfItemsInSection(0);
        ASSERT_GT(chips, 0);
        for (int item = 0; item < chips; ++item) {
            CollectionViewCell *chip = view->cellForItem({0, item});
            ASSERT_TRUE(chip) << view->objectName().toStdString() << " " << item;
            EXPECT_LE(chip->geometry().bottom(), view->viewport()->height())
                << view->objectName().toStdString() << " " << item;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tamsel, TamselWidths,
                         ::testing::Values(WidthCase{800, 120}, WidthCase{700, 180}),
                         [](const auto &info) {
                             return "Width" + std::to_string(info.param.width);
                         });

// A chip view reached through a pointer to member, so one test body covers all seven views.
// `several` tells whether the view keeps more than one ticked chip.
struct ChipsCase {
    const char *name;
    CollectionView *TamselTableViewController::*view;
    int chips;
    bool several;
};

class TamselChips : public TamselForm, public ::testing::WithParamInterface<ChipsCase> {};

TEST_P(TamselChips, AreTickedSeveralAtOnceOrOneAtATime) {
    const ChipsCase &c = GetParam();
    TamselTableViewController *form = open();
    CollectionView *view = form->*c.view;
    // Into sight, as the doctor scrolls to it.
    form->tableView()->ensureWidgetVisible(view);
    settle(50);
    ASSERT_EQ(view->numberOfItemsInSection(0), c.chips);
    for (int item = 0; item < c.chips; ++item) {
        CollectionViewCell *chip = view->cellForItem({0, item});
        ASSERT_TRUE(chip);
        // Each chip's reuse identifier is its index as text, and each chip has a non-empty title.
        EXPECT_EQ(chip->reuseIdentifier(), QString::number(item));
        EXPECT_FALSE(static_cast<TamselChipCell *>(chip)->title().isEmpty());
    }
    // After ticking 0 then 1, a multi-choice view keeps both, while a single-choice view moves the
    // tick to 1.
    tapChip(view, 0);
    tapChip(view, 1);
    EXPECT_EQ(selectedItems(view), (c.several ? QList<int>{0, 1} : QList<int>{1}));
    EXPECT_EQ(view->cellForItem({0, 0})->isSelected(), c.several);
    EXPECT_TRUE(view->cellForItem({0, 1})->isSelected());
    // Tapping a ticked finding again clears it only where several can be ticked.
    tapChip(view, 1);
    EXPECT_EQ(selectedItems(view), (c.several ? QList<int>{0} : QList<int>{1}));
}

// General, habits and other examinations take several findings. Built, nourishment, obesity and
// oral hygiene take one.
INSTANTIATE_TEST_SUITE_P(
    Tamsel, TamselChips,
    ::testing::Values(
        ChipsCase{"General", &TamselTableViewController::collectionView1, 8, true},
        ChipsCase{"Habits", &TamselTableViewController::habbitsCollectionView, 3, true},
        ChipsCase{"Built", &TamselTableViewController::builtCollectionView, 3, false},
        ChipsCase{"Nourishment", &TamselTableViewController::nourishmentCollectionView, 3, false},
        ChipsCase{"Obesity", &TamselTableViewController::obesityCollectionView, 2, false},
        ChipsCase{"OralHygiene", &TamselTableViewController::oralHygeineCollectionView, 3, false},
        ChipsCase{"Other", &TamselTableViewController::otherExaminationsCollectionView, 7, true}),
    [](const auto &info) { return info.param.name; });

TEST_F(TamselForm, FirstAreaTakesTheStylusOnAppearAndThePickerFollowsEveryArea) {
    TamselTableViewController *form = open();
    ToolPicker *picker = ToolPicker::sharedToolPickerForWindow(form);
    ASSERT_TRUE(picker);
    // The first area takes the stylus as soon as the form appears, and the picker is visible for
    // every canvas.
    EXPECT_TRUE(form->canvasView1->isFirstResponder());
    EXPECT_TRUE(picker->isShown());
    for (ScribbleCanvas *canvas : form->canvases()) {
        EXPECT_TRUE(picker->isVisibleForFirstResponder(canvas));
    }
    // Drawing into the third area must move first responder to it and record a stroke.
    form->tableView()->ensureWidgetVisible(form->canvasView3);
    settle(50);
    write(form->canvasView3);
    EXPECT_TRUE(form->canvasView3->isFirstResponder());
    EXPECT_TRUE(picker->isShown());
    EXPECT_FALSE(form->canvasView3->drawing().strokes().empty());
}

// Which rows' texts each printed page holds.
const QStringList PageTexts[3] = {{"General Examination", "Anita Rao", "GENERAL CONDITION",
                                   "VITAL SIGNS", "BUILT", "NOURISHMENT", "HEAD, EYES",
                                   "SKIN, HAIR", "OBESITY", "ORAL HYGIENE"},
                                  {"HABITS", "OTHER EXAMINATIONS", "CARDIOVASCULAR", "ABDOMEN"},
                                  {"IMPRESSION AND ADVICE"}};

// For each page (1-based in pdfText), every row text of all three lists is checked: present where
// its list matches the page, absent elsewhere. A row shifted to another page therefore fails
// twice.
void expectRowsOnTheirPages(const QString &path) {
    for (int page = 0; page < 3; ++page) {
        const QString text = pdfText(path, page + 1);
        for (int other = 0; other < 3; ++other) {
            for (const QString &expected : PageTexts[other]) {
                EXPECT_EQ(text.contains(expected), other == page)
                    << expected.toStdString() << " on page " << page + 1;
            }
        }
    }
}

// Two rounds, to show that printing again after dismissing the dialog still yields three pages.
TEST_F(TamselForm, PrintsThreePagesEveryTimeWithTheLogoOverPageOne) {
    TamselTableViewController *form = open();
    // A ticked chip and a stroke, so the printout has drawn content.
    tapChip(form->collectionView1, 2);
    write(form->canvasView1);
    PrintController *printer = PrintController::shared();
    for (int round = 1; round <= 2; ++round) {
        tap(form->printButton());
        ASSERT_TRUE(waitUntil([&] { return printer->printerOptions() != nullptr; }));
        // Opening the dialog takes first responder away from the first canvas.
        EXPECT_FALSE(form->canvasView1->isFirstResponder());
        EXPECT_EQ(printer->printInfo().jobName, QStringLiteral("Tamsel"));
        EXPECT_EQ(printer->printInfo().duplex, PrintInfo::Duplex::ShortEdge);
        EXPECT_EQ(printer->printInfo().orientation, PrintInfo::Orientation::Portrait);
        EXPECT_FALSE(printer->showsNumberOfCopies());
        const QString printed = printer->printingItem().toLocalFile();
        EXPECT_EQ(QFileInfo(printed).fileName(), QStringLiteral("pdfName.pdf"));
        ASSERT_EQ(pdfPageCount(printed), 3) << "round " << round;
        // Pages take the form's size.
        EXPECT_EQ(pdfPageSize(printed), QSizeF(form->size()));
        expectRowsOnTheirPages(printed);
        // At 768 by 1024 every page fits, so no page is scaled.
        EXPECT_EQ(form->printedPageScales, (std::vector<qreal>{1, 1, 1}));

        // The logo sits in the band above the first row; the title starts below the band.
        const QString png = m_temp.filePath(QStringLiteral("page1-%1").arg(round));
        // Rendering at 72 dpi makes one pixel one PDF point, so pixel and word coordinates share
        // units.
        runPdfTool(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                    QStringLiteral("1"), QStringLiteral("-singlefile"), printed, png});
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        // Something is drawn mid-width 30 points down, while 20 points in from the left edge the
        // band stays white.
        EXPECT_NE(page.pixelColor(page.width() / 2, 30), QColor(Qt::white));
        EXPECT_EQ(page.pixelColor(20, 30), QColor(Qt::white));
        for (const PdfWord &word : pdfWords(printed)) {
            if (word.page == 1 && word.text == QStringLiteral("General")) {
                // The title word starts at least 60 points down, below the logo band.
                EXPECT_GE(word.box.top(), 60);
            }
        }

        printer->dismiss(false);
        ASSERT_TRUE(waitUntil([&] { return printer->printerOptions() == nullptr; }));
        // After dismissal, first responder goes to the sixth canvas before the next round.
        ASSERT_TRUE(waitUntil([&] { return form->canvasView6->isFirstResponder(); }));
    }
}

TEST_F(TamselForm, PageTallerThanThePaperIsScaledDownSoItsLastRowIsPrinted) {
    // A landscape screen: page 1's seven rows are taller than the page.
    TamselTableViewController *form = open(QSize(1024, 700));
    // The form gets the full 700-point height.
    ASSERT_EQ(form->height(), 700);
    form->createPdf();
    const QString path = savePdf(form->pdfData, QStringLiteral("landscape.pdf"));
    ASSERT_EQ(pdfPageCount(path), 3);
    ASSERT_EQ(form->printedPageScales.size(), 3u);
    // Page 1 is shrunk, but by no more than half.
    EXPECT_LT(form->printedPageScales[0], 1.0);
    EXPECT_GT(form->printedPageScales[0], 0.5);
    bool lastRowSeen = false;
    for (const PdfWord &word : pdfWords(path)) {
        // Each word must end inside the 700-point page, with half a point of tolerance.
        EXPECT_LE(word.box.bottom(), 700.5) << word.text.toStdString() << " on page " << word.page;
        // HYGIENE comes from ORAL HYGIENE, the last row listed for page 1, so seeing it shows the
        // scaled page kept its bottom row.
        lastRowSeen = lastRowSeen || (word.page == 1 && word.text == QStringLiteral("HYGIENE"));
    }
    EXPECT_TRUE(lastRowSeen);
    expectRowsOnTheirPages(path);
}

// The scale is 1 when the rows fit and room divided by rows otherwise. 1205 in 964 gives 0.8,
// equal sizes give 1, no rows give 1, and no room gives 0.
TEST(RowPageScale, ShrinksOnlyWhatDoesNotFit) {
    struct Case {
        qreal rows, room, scale;
    };
    for (const Case &c : {Case{500, 964, 1}, Case{964, 964, 1}, Case{1205, 964, 0.8},
                          Case{0, 964, 1}, Case{300, 0, 0}}) {
        EXPECT_DOUBLE_EQ(rowPageScale(c.rows, c.room), c.scale) << c.rows << " in " << c.room;
    }
}

// While the form's dialog is open, a print from elsewhere is refused and must neither overwrite
// the file the dialog shows nor replace its job name.
TEST_F(TamselForm, AnotherScreensPrintLeavesTheOpenDialogsDocumentAlone) {
    TamselTableViewController *form = open();
    tap(form->printButton());
    PrintController *printer = PrintController::shared();
    ASSERT_TRUE(waitUntil([&] { return printer->printerOptions() != nullptr; }));
    // The dialog's file is read first so its bytes can be compared after the refused call.
    const QString printed = printer->printingItem().toLocalFile();
    QFile file(printed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray shown = file.readAll();
    file.close();

    // Catches console output written during the refused call.
    ConsoleCapture console;
    PrintInfo info;
    info.jobName = QStringLiteral("Other");
    EXPECT_FALSE(printDocument(QByteArray("%PDF-1.4 another document"), info, nullptr, form));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), shown);
    EXPECT_EQ(printer->printInfo().jobName, QStringLiteral("Tamsel"));
    printer->dismiss(false);
    ASSERT_TRUE(waitUntil([&] { return printer->printerOptions() == nullptr; }));
}

} // namespace

// As in the estimate's printer test, the test is skipped without the test printer URI, and earlier
// Tamsel jobs are remembered so only the new one counts.
TEST_F(TamselForm, PrintsItsThreePagesAtTheClinicPrinter) {
    if (qEnvironmentVariableIsEmpty("VENDARA_TEST_PRINTER_URI")) {
        GTEST_SKIP() << "VENDARA_TEST_PRINTER_URI is not set (scripts/test starts an IPP printer)";
    }
    // HOME is already redirected by SetUp, so only the printer list and CUPS server are set here.
    const ScopedEnv printers("VENDARA_PRINTERS", qgetenv("VENDARA_TEST_PRINTER_URI"));
    const ScopedEnv server("VENDARA_CUPS_SERVER",
                           m_temp.filePath(QStringLiteral("no-cupsd.sock")).toUtf8());
    const QSet<QString> earlierJobs = receivedJobDocuments(QStringLiteral("Tamsel"));
    TamselTableViewController *form = open();
    write(form->canvasView1);

    tap(form->printButton());
    PrintController *printer = PrintController::shared();
    PrintOptionsViewController *dialog = waitForPrintDialog(*printer);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->printers().size(), 1);
    tap(dialog->printButton());

    std::optional<ReceivedJob> job;
    ASSERT_TRUE(waitUntil(
        [&] { return (job = newReceivedJob(QStringLiteral("Tamsel"), earlierJobs)).has_value(); },
        20000));
    // The job must arrive two-sided short-edge and portrait, with no copies attribute.
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_SIDES")], QStringLiteral("two-sided-short-edge"));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_ORIENTATION_REQUESTED")],
              QStringLiteral("portrait"));
    EXPECT_EQ(job->attributes.count(QStringLiteral("IPP_COPIES")), 0u);
    EXPECT_EQ(pdfPageCount(job->document), 3);
    // Every row must reach the printer on its own page.
    expectRowsOnTheirPages(job->document);
    ASSERT_TRUE(waitUntil([&] { return !printer->isPrinting(); }, 20000));
    // Once printing is done, first responder returns to the sixth canvas, as after a dismissed
    // dialog.
    EXPECT_TRUE(waitUntil([&] { return form->canvasView6->isFirstResponder(); }));
}
