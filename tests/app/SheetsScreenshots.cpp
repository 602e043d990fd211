// The estimate sheet and the general examination form, opened from the day view as a doctor
// opens them, on screen and as printed.
#include "SheetsScreenshots.h"

#include "appointments/DayViewController.h"
#include "appointments/EstimatePopOverController.h"
#include "casesheet/EstimationViewController.h"
#include "casesheet/TamselTableViewController.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <cmath>

namespace vendara::test {

namespace {

// The PDF, and each of its pages as a PNG beside it (pdftoppm, poppler-utils).
void writePdfAndPages(const QString &dir, const QString &name, const QByteArray &pdf) {
    // An open failure or a short write is reported, and then no page images are rendered. Only a
    // file written in full is printed to stdout and handed to pdftoppm.
    const QString path = QDir(dir).filePath(name + QStringLiteral("-printed.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        QTextStream(stderr) << "could not write " << path << '\n';
        return;
    }
    file.close();
    QTextStream(stdout) << path << '\n';
    const QString prefix = QDir(dir).filePath(name + QStringLiteral("-page"));
    // pdftoppm renders every page as PNG at 96 dpi, naming them <name>-page-<n>.png from the
    // prefix. A start failure, more than 60 s or a non-zero exit leaves no page list printed.
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                QStringLiteral("96"), path, prefix});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
        QTextStream(stderr) << "could not render the pages of " << path << '\n';
        return;
    }
    // pdftoppm numbers pages with as many digits as the last one needs: 1 for these.
    for (const QString &page : QDir(dir).entryList({name + QStringLiteral("-page-*.png")})) {
        // The pages are found by a glob, not by counting, so any number of pages is listed, in the
        // order QDir sorts them.
        QTextStream(stdout) << QDir(dir).filePath(page) << '\n';
    }
}

// A line of loose handwriting from `start`, `length` points long, in canvas points.
Stroke handwriting(QPointF start, qreal length, int seed) {
    // The stroke advances 3 points per step, with int(length / 3) + 1 points. For length 200 that
    // is 66 steps and 67 points, ending near x + 198. Each point wobbles up to 4 points sideways
    // and rises up to 9 above start.y(). The pressure-like second value stays between 0.4 and 1.0,
    // and the third grows by 0.01 per point. `seed` shifts the sine phase, so equal lines still
    // differ.
    Stroke stroke;
    stroke.ink.color = QColor(0x1a, 0x3a, 0x8a);
    stroke.ink.width = 2.5;
    const int steps = int(length / 3);
    for (int i = 0; i <= steps; ++i) {
        const qreal t = i * 0.45 + seed;
        stroke.points.push_back(
            {QPointF(start.x() + i * 3 + 4 * std::sin(t), start.y() - 9 * std::abs(std::sin(t))),
             0.7 + 0.3 * std::sin(t * 0.3), i * 0.01});
    }
    return stroke;
}

// The seed goes up by one per line, so every line has its own wobble. The callers' seeds (1, 4, 7,
// 9, 13, 17) leave no two lines in the form with the same seed.
Drawing notes(const QList<QPair<QPointF, qreal>> &lines, int seed) {
    Drawing drawing;
    for (const auto &[start, length] : lines) {
        drawing.append(handwriting(start, length, seed++));
    }
    return drawing;
}

// Returns the first row whose status is 3 and whose diagnosis list exists and is not empty, or -1
// when no row matches.
int consultingRowWithDiagnoses(DayViewController *day) {
    const auto rows = day->dataSourceArray();
    for (int row = 0; row < rows.size(); ++row) {
        const CloudAppointmentData &a = *rows[row];
        if (a.appointmentStatus == 3 && a.diagnosis && !a.diagnosis->empty()) {
            return row;
        }
    }
    return -1;
}

// A chip with a cell on screen gets a real click at its centre. One without a cell is selected
// directly, so findings far down the list are still ticked.
void tapChip(CollectionView *view, int item) {
    if (CollectionViewCell *chip = view->cellForItem({0, item})) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, chip->geometry().center());
    } else {
        // Below the fold: ticked as a tap there would.
        view->selectItem({0, item});
    }
}

} // namespace

// If the day page, the navigation controller or any appointment is missing after 10 s, the module
// returns quietly. The recorder then has no shots from it.
void sheetsScreenshots(AppDriver &driver, ScreenshotRecorder &save, const QString &dir) {
    auto *day = driver.showPage<DayViewController>();
    NavigationController *navigation = driver.navigation();
    if (!day || !navigation ||
        !waitUntil([&] { return !day->dataSourceArray().isEmpty(); }, 10000)) {
        return;
    }
    const int row = consultingRowWithDiagnoses(day);
    if (row < 0) {
        QTextStream(stderr) << "no consulting appointment with diagnoses in the demo day\n";
        return;
    }

    // The estimate: confirmed in the popover, the sheet is pushed.
    day->leadingSwipeActions({0, row});
    day->showEstimatePopover(day->selectedObject);
    // The popover is taken only once it is presented and has appeared; otherwise it stays null and
    // the estimate shot is skipped.
    auto *popover = waitUntil([&] {
        return qobject_cast<EstimatePopOverController *>(day->presentedViewController()) &&
               day->presentedViewController()->isAppeared();
    })
                        ? qobject_cast<EstimatePopOverController *>(day->presentedViewController())
                        : nullptr;
    if (popover) {
        // 18500 with 10 percent off, the same figures the flow test expects to leave 16650
        // payable.
        popover->estimateAmountField->setText(QStringLiteral("18500"));
        popover->discountPercentageField->setText(QStringLiteral("10"));
        tap(popover->okButton);
        if (waitUntil([&] {
                return qobject_cast<EstimationViewController *>(navigation->topViewController());
            })) {
            auto *sheet = qobject_cast<EstimationViewController *>(navigation->topViewController());
            save(QStringLiteral("EstimationViewController"));
            // The PDF is built after the screen shot; a missing pdfData is written as an empty
            // file.
            sheet->createEstimatePdf();
            writePdfAndPages(dir, QStringLiteral("EstimationViewController"),
                             sheet->pdfData.value_or(QByteArray()));
            // The sheet is popped without animation, and 300 ms of settling lets the day page come
            // back before the next swipe.
            navigation->popViewController(false);
            settle(300);
        }
    }

    // The general examination form from the "Prescription" action.
    day->dataTableView->showSwipeActions({0, row}, TableView::Edge::Trailing);
    for (QPushButton *button : day->dataTableView->swipeActionButtons()) {
        if (button->text() == QStringLiteral("Prescription")) {
            tap(button);
            break;
        }
    }
    if (!waitUntil([&] {
            return qobject_cast<TamselTableViewController *>(navigation->topViewController());
        })) {
        QTextStream(stderr) << "the Prescription action did not open the form\n";
        return;
    }
    auto *form = qobject_cast<TamselTableViewController *>(navigation->topViewController());
    // The pause lets the form lay out its collection views, so tapChip finds cells to click for
    // the chips in view.
    settle(400);
    for (int item : {0, 1, 2}) {
        tapChip(form->collectionView1, item);
    }
    tapChip(form->builtCollectionView, 1);
    tapChip(form->nourishmentCollectionView, 2);
    tapChip(form->obesityCollectionView, 0);
    tapChip(form->oralHygeineCollectionView, 1);
    tapChip(form->habbitsCollectionView, 0);
    tapChip(form->otherExaminationsCollectionView, 4);
    tapChip(form->otherExaminationsCollectionView, 6);
    // Each canvas gets fixed handwriting with its own seeds, so the form looks written on and
    // reads the same in every run.
    form->canvasView1->setDrawing(notes({{{30, 50}, 200}, {{300, 50}, 160}, {{30, 110}, 260}}, 1));
    form->canvasView2->setDrawing(notes({{{30, 50}, 320}, {{30, 110}, 180}}, 4));
    form->canvasView3->setDrawing(notes({{{30, 50}, 260}}, 7));
    form->canvasView4->setDrawing(
        notes({{{30, 50}, 420}, {{30, 100}, 360}, {{30, 150}, 460}, {{30, 200}, 300}}, 9));
    form->canvasView5->setDrawing(notes({{{30, 50}, 380}, {{30, 100}, 420}, {{30, 150}, 240}}, 13));
    form->canvasView6->setDrawing(
        notes({{{30, 50}, 460}, {{30, 100}, 400}, {{30, 150}, 440}, {{30, 200}, 260}}, 17));
    settle(200);
    // The shot is taken before createPdf, so the picture shows the form on screen and the PDF is
    // only written beside it.
    save(QStringLiteral("TamselTableViewController"));
    form->createPdf();
    writePdfAndPages(dir, QStringLiteral("TamselTableViewController"), form->pdfData);
    // The form is popped without animation, and a settle returns the day page to the top for the
    // modules that follow.
    navigation->popViewController(false);
    settle(300);
}

} // namespace vendara::test
