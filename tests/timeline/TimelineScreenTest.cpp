// The timeline driven as a doctor would: titles tapped, pages read, the add button and its
// menu, a progress note written with the stylus and saved, a note opened again.

#include "TimelineRig.h"
#include "support/PenStroke.h"

#include "platform/i18n/DateFormatter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewTag.h"
#include "timeline/CanvasView.h"
#include "timeline/FloatingAddButton.h"
#include "timeline/TimelineCells.h"
#include "views/prescriptionCell.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Casts the table's cell at that index path to the expected class. It yields null when no cell is
// realised there or the cell is of another class.
template <class Cell> Cell *rowAt(TimeLineViewController *screen, int section, int row) {
    return qobject_cast<Cell *>(screen->pageTableView->cellForRow({section, row}));
}

// Returns an empty string when the section has no headerTableCell, so a later startsWith check
// fails instead of dereferencing null.
QString headerDate(TimeLineViewController *screen, int section) {
    auto *header = qobject_cast<headerTableCell *>(screen->pageTableView->headerView(section));
    if (!header) {
        return {};
    }
    return header->dateLabel->text() + QLatin1Char(' ') + header->monthAndYearLabel->text();
}

} // namespace

TEST(TimelineScreen, OpensOnTheCaseHistoryWithTheBarUnderItsTitle) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    EXPECT_EQ(screen->selectedPage, TimelinePage::CaseHistory);
    EXPECT_EQ(screen->pageTableView->numberOfSections(), 1);
    ASSERT_EQ(screen->pageTableView->numberOfRows(0), 3);
    const QStringList complaints = {QStringLiteral("Neck Pain"), QStringLiteral("Back Pain"),
                                    QStringLiteral("Leg Pain")};
    for (int row = 0; row < 3; ++row) {
        auto *cell = rowAt<caseHistoryCell>(screen, 0, row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->complaintLabel->text(), complaints[row]);
        EXPECT_TRUE(cell->viewProgressButton->isHidden()) << "the samples carry no note";
    }
    // No headers or footers on the case history.
    EXPECT_FALSE(screen->pageTableView->headerView(0));
    const QRect title = screen->titleCollectionView->cellForItem({0, 0})->geometry();
    // The selector bar lives in the screen's coordinates while the cell's x is within the strip,
    // so the strip's own x is added. A 1 px tolerance allows for rounding.
    EXPECT_NEAR(screen->titleSelector->x(), title.x() + screen->titleCollectionView->x(), 1);
    EXPECT_NEAR(screen->titleSelector->width(), title.width(), 1);
    EXPECT_TRUE(screen->floatingAddButton()->isVisible());
    EXPECT_EQ(screen->floatingAddButton()->size(), QSize(60, 60));
    QWidget *host = screen->floatingHost();
    // The 60x60 button's top-left corner sits 90 px from the host's right edge and 130 px from its
    // bottom edge. That leaves its right edge 30 px in and its bottom edge 70 px up.
    EXPECT_EQ(screen->floatingAddButton()->pos(), QPoint(host->width() - 90, host->height() - 130));
}

TEST(TimelineScreen, PrescriptionsShowFourDaysInCharacterOrderEachWithTitleDrugsAndSignature) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    tapTitle(screen, 1);
    ASSERT_EQ(screen->selectedPage, TimelinePage::Prescriptions);
    // The keys come from date grouping, so they are in character order, not calendar order.
    EXPECT_EQ(screen->prescriptionKeys,
              (QStringList{QStringLiteral("01/01/2019"), QStringLiteral("03/04/2019"),
                           QStringLiteral("05/05/2019"), QStringLiteral("19/04/2019")}));
    TableView *table = screen->pageTableView;
    ASSERT_EQ(table->numberOfSections(), 4);
    const QStringList days = {QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("05"),
                              QStringLiteral("19")};
    for (int section = 0; section < 4; ++section) {
        // Each day has five rows: a DRUG NAME title row, three drugs and a signature row.
        ASSERT_EQ(table->numberOfRows(section), 5) << section;
        EXPECT_TRUE(headerDate(screen, section).startsWith(days[section])) << section;
        EXPECT_EQ(table->headerView(section)->height(), 70);
        EXPECT_EQ(table->footerView(section)->height(), 20);
        // Scrolling the signature row into view and processing events lets the table realise the
        // lower rows before cellForRow fetches them.
        table->ensureVisible(0, table->rectForRow({section, 4}).bottom(), 0, 0);
        QCoreApplication::processEvents();
        auto *title = rowAt<prescriptionCell>(screen, section, 0);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->drugNameLabel->text(), QStringLiteral("DRUG NAME"));
        for (int row = 1; row <= 3; ++row) {
            auto *drug = rowAt<prescriptionCell>(screen, section, row);
            ASSERT_TRUE(drug);
            EXPECT_EQ(drug->serialNumberLabel->text(), QString::number(row));
            EXPECT_TRUE(drug->drugNameLabel->text().startsWith(QStringLiteral("     ")));
        }
        QWidget *signatureRow = table->cellForRow({section, 4});
        ASSERT_TRUE(signatureRow);
        EXPECT_EQ(signatureRow->height(), 120);
        QWidget *signature = signatureRow->findChild<QWidget *>(QStringLiteral("signature"));
        ASSERT_TRUE(signature);
        // The 240x60 signature ends 20 px short of the row's right edge (width - 260 + 240). With
        // 30 px above and below, it is centered in the 120 px row.
        EXPECT_EQ(signature->geometry(), QRect(signatureRow->width() - 260, 30, 240, 60));
    }
    // 19/04/2019 holds the sample's first three drugs, the first without a night count.
    auto *first = rowAt<prescriptionCell>(screen, 3, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->drugNameLabel->text(), QStringLiteral("     Aceclofenac 100 mg"));
    EXPECT_EQ(first->nightLabel->text(), QStringLiteral("0"));
}

TEST(TimelineScreen, EveryPageShowsItsSectionsAndRows) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    TableView *table = screen->pageTableView;

    // Title indexes used here: 2 shows the text rows, 3 the estimates, 4 the exercises, 5 the
    // bills and 7 the visits. 6 is the file page, tested separately.
    tapTitle(screen, 2);
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 4);
    EXPECT_EQ(table->numberOfRows(1), 3);
    QLabel *lab = table->cellForRow({0, 1})->findChild<QLabel *>(QStringLiteral("textLabel"));
    ASSERT_TRUE(lab);
    EXPECT_EQ(lab->text(), QStringLiteral("MRI Left Knee"));
    EXPECT_EQ(lab->font().pixelSize(), 16);
    EXPECT_EQ(lab->palette().color(QPalette::WindowText), QColor::fromRgbF(0, 0, 0, 0.8));
    EXPECT_TRUE(headerDate(screen, 1).startsWith(QStringLiteral("23")));

    tapTitle(screen, 3);
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 4);
    auto *total = rowAt<EstimationCell>(screen, 0, 3);
    ASSERT_TRUE(total);
    // The fourth row of the estimate day carries the total, 420 + 3020 = Rs.3440.0, the same sum
    // the rules test checks.
    EXPECT_EQ(total->amountLabel->text(), QStringLiteral("Rs.3440.0"));

    tapTitle(screen, 4);
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 2);
    auto *exercise = rowAt<TimelineExerciseCell>(screen, 0, 0);
    ASSERT_TRUE(exercise);
    EXPECT_EQ(exercise->exerciseNameLabel->text(), QStringLiteral("Static Quadriceps"));
    EXPECT_FALSE(exercise->thumbnailImageView->image().isNull());

    tapTitle(screen, 5);
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRows(0), 5);
    auto *header = qobject_cast<headerTableCell *>(table->headerView(0));
    ASSERT_TRUE(header);
    // The bill header shows its receipt number, unlike the headers on the other pages.
    EXPECT_FALSE(header->receiptNumberStack->isHidden());
    EXPECT_EQ(header->receiptNumberLabel->text(), QStringLiteral("223421"));
    auto *received = rowAt<BillHistoryCell>(screen, 0, 3);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->treatmentNameLabel->text(),
              QStringLiteral("Amount received with thanks by Card payment"));

    tapTitle(screen, 7);
    ASSERT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRows(0), 4);
    EXPECT_FALSE(table->headerView(0));
    auto *firstVisit = rowAt<TimelineAppointmentHistoryCell>(screen, 0, 3);
    ASSERT_TRUE(firstVisit);
    // Only the last visit row is a first visit, so only it is titled COMPLAINT.
    EXPECT_EQ(firstVisit->complaintTitleLabel->text(), QStringLiteral("COMPLAINT"));
    // The bar followed the title, also after the strip scrolled to reach it.
    const QRect title = screen->titleCollectionView->cellForItem({0, 7})->geometry();
    // Page 7 was off screen, so tapTitle scrolled the strip. The bar moves with animation and has
    // to catch up with the cell's new position.
    EXPECT_TRUE(waitUntil([&] {
        return std::abs(screen->titleSelector->x() - title.x() -
                        screen->titleCollectionView->x()) <= 1;
    }));
    screen->titleCollectionView->setContentOffset(QPointF(0, 0));
    QCoreApplication::processEvents();
    const auto *attributes =
        screen->titleCollectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
            {0, 7});
    // After the strip scrolls back to 0, the bar is expected at the item's layout x plus the
    // strip's x, within 2 px.
    EXPECT_NEAR(screen->titleSelector->x(),
                attributes->frame.x() + screen->titleCollectionView->x(), 2);
}

TEST(TimelineScreen, TheFilePageHidesTheTableAndShowsThePictures) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    tapTitle(screen, 6);
    // The file page hides the table and empties its sections, showing the grid of pictures
    // instead.
    EXPECT_FALSE(screen->pageTableView->isVisible());
    EXPECT_EQ(screen->pageTableView->numberOfSections(), 0);
    ASSERT_TRUE(screen->fileCollectionView->isVisible());
    screen->fileCollectionView->layoutIfNeeded();
    EXPECT_EQ(screen->fileCollectionView->visibleCells().size(), 3);
    for (CollectionViewCell *cell : screen->fileCollectionView->visibleCells()) {
        // Each file cell finds its picture through the view carrying tag 1.
        auto *image = qobject_cast<ImageView *>(viewWithTag(cell, 1));
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->image().isNull());
    }
    tapTitle(screen, 0);
    // Returning to page 0 brings the table back and hides the file grid.
    EXPECT_TRUE(screen->pageTableView->isVisible());
    EXPECT_FALSE(screen->fileCollectionView->isVisible());
}

TEST(TimelineScreen, TheAddButtonOffTheCaseHistoryOnlyWritesItsLine) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    tapTitle(screen, 3);
    // ConsoleCapture collects the log output, so the line written by the add button can be
    // checked.
    ConsoleCapture console;
    tap(screen->floatingAddButton());
    EXPECT_TRUE(console.contains(QStringLiteral("don't have to present table")));
    // Waiting 350 ms lets any animation run before checking that no menu, rotation or new screen
    // appeared.
    settle(350);
    EXPECT_FALSE(screen->isMenuOpen());
    EXPECT_FALSE(screen->floatingTableView->isVisible());
    EXPECT_EQ(screen->floatingAddButton()->rotation(), 0);
    EXPECT_EQ(rig.navigation->topViewController(), screen);
}

TEST(TimelineScreen, TheMenuOpensTurnedAndDimmedAndClosesAgain) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    FloatingAddButton *button = screen->floatingAddButton();
    tap(button);
    ASSERT_TRUE(screen->isMenuOpen());
    EXPECT_TRUE(screen->bluredBackgroundView()->isVisible());
    // The dimming covers the whole floating host.
    EXPECT_EQ(screen->bluredBackgroundView()->geometry(), screen->floatingHost()->rect());
    // The 45-degree turn is animated, so the test waits up to 2000 ms for it.
    EXPECT_TRUE(waitUntil([&] { return button->rotation() == 45; }, 2000));
    TableView *menu = screen->floatingTableView;
    ASSERT_TRUE(menu->isVisible());
    // Right edges aligned, the menu's bottom on the button's top, first entry nearest.
    EXPECT_EQ(menu->geometry().right(), button->geometry().right());
    // QRect::bottom is top + height - 1, so the menu touching the button's top gives a difference
    // of exactly one.
    EXPECT_EQ(menu->geometry().bottom() + 1, button->geometry().top());
    QWidget *nearest = menu->cellForRow({0, 1});
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->objectName(), QStringLiteral("indexPath-0"));
    // The button stays above the dimming.
    QWidget *host = screen->floatingHost();
    // QObject::children lists siblings in stacking order, with later entries drawn above earlier
    // ones. A higher index therefore keeps the button over the dimming.
    EXPECT_GT(host->children().indexOf(button),
              host->children().indexOf(screen->bluredBackgroundView()));

    tap(button);
    EXPECT_FALSE(screen->isMenuOpen());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(waitUntil([&] { return button->rotation() == 0; }, 2000));
}

TEST(TimelineScreen, ASavedNoteAddsALegPainRowDatedTodayThatOpensAgain) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    ConsoleCapture console;
    tap(screen->floatingAddButton());
    ASSERT_TRUE(screen->isMenuOpen());
    // "Start fresh case sheet" only says so.
    screen->floatingTableView->selectRow({0, 0});
    EXPECT_TRUE(console.contains(QStringLiteral("Start fresh case sheet")));
    // The first entry only logs, so the menu stays open for the next tap.
    EXPECT_TRUE(screen->isMenuOpen());
    tap(screen->floatingTableView->cellForRow({0, 1}));
    EXPECT_TRUE(console.contains(QStringLiteral("Add progress note")));
    EXPECT_FALSE(screen->isMenuOpen());
    // The progress-note screen arrives through the segue. The wait covers both its reaching the
    // top and the push animation ending.
    ASSERT_TRUE(waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }));
    ProgressNoteViewController *note = rig.noteScreen();
    EXPECT_EQ(note->pageType, QStringLiteral("new"));
    EXPECT_EQ(note->backButton->text(), QStringLiteral("‹ Add Progress Note"));
    EXPECT_EQ(note->closeButton->text(), QStringLiteral("Save"));
    EXPECT_FALSE(screen->floatingAddButton()->isVisible()) << "the button leaves with the timeline";
    CanvasView *canvas = note->progressNoteCanvas();
    ASSERT_TRUE(canvas);
    // Dividing the pixel height by devicePixelRatio gives points, so the canvas is 400 points high
    // on any display.
    EXPECT_EQ(canvas->image().height() / canvas->image().devicePixelRatio(), 400);
    penLine(canvas, QPointF(60, 60), QPointF(500, 180));
    // The width is read while the note screen is still on the stack, before Save pops it.
    const int canvasWidth = canvas->width();
    tap(note->closeButton);
    ASSERT_TRUE(rig.backOnTimeline());

    ASSERT_EQ(screen->pageTableView->numberOfRows(0), 4);
    auto *row = rowAt<caseHistoryCell>(screen, 0, 3);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->complaintLabel->text(), QStringLiteral("Leg Pain"));
    EXPECT_EQ(row->dateLabel->text(),
              DateFormatter(QStringLiteral("dd MMM yyyy")).string(QDateTime::currentDateTime()));
    ASSERT_FALSE(row->viewProgressButton->isHidden());
    // Row 3 of the array is the entry just appended. Its progressNote is dereferenced only after
    // the visible button has shown that a note exists.
    const QImage saved = *screen->caseHistoryArray[3]->progressNote;
    // The saved picture is 180 points high, the bottom y of the drawn stroke, rather than the
    // canvas's 400. It keeps the full canvas width.
    EXPECT_EQ(qRound(saved.height() / saved.devicePixelRatio()), 180);
    EXPECT_EQ(qRound(saved.width() / saved.devicePixelRatio()), canvasWidth);

    // Opening it shows it in "view" mode, untouchable, and Close only returns.
    tap(row->viewProgressButton);
    ASSERT_TRUE(waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }));
    note = rig.noteScreen();
    EXPECT_EQ(note->pageType, QStringLiteral("view"));
    EXPECT_EQ(note->backButton->text(), QStringLiteral("‹ Progress Note"));
    EXPECT_EQ(note->closeButton->text(), QStringLiteral("Close"));
    EXPECT_EQ(note->progressNoteCanvas()->image(), saved);
    EXPECT_FALSE(note->progressNoteCanvas()->isUserInteractionEnabled());
    // A stroke drawn while interaction is off must leave the image unchanged.
    penLine(note->progressNoteCanvas(), QPointF(60, 300), QPointF(500, 300));
    EXPECT_EQ(note->progressNoteCanvas()->image(), saved);
    tap(note->closeButton);
    ASSERT_TRUE(rig.backOnTimeline());
    // Viewing a note and closing it adds no row.
    EXPECT_EQ(screen->pageTableView->numberOfRows(0), 4);
}

TEST(TimelineScreen, LeavingANewNoteByBackOrSavingNothingBehaveAsWritten) {
    TimelineRig rig;
    TimeLineViewController *screen = rig.open();
    // Back discards.
    tap(screen->floatingAddButton());
    tap(screen->floatingTableView->cellForRow({0, 1}));
    ASSERT_TRUE(waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }));
    penLine(rig.noteScreen()->progressNoteCanvas(), QPointF(60, 60), QPointF(400, 60));
    tap(rig.noteScreen()->backButton);
    ASSERT_TRUE(rig.backOnTimeline());
    // Back pops without saving, so only the three sample rows remain despite the drawn line.
    EXPECT_EQ(screen->pageTableView->numberOfRows(0), 3);
    // Saving an empty page still adds an entry, with an empty picture.
    tap(screen->floatingAddButton());
    tap(screen->floatingTableView->cellForRow({0, 1}));
    ASSERT_TRUE(waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }));
    tap(rig.noteScreen()->closeButton);
    ASSERT_TRUE(rig.backOnTimeline());
    ASSERT_EQ(screen->caseHistoryArray.size(), 4u);
    // The appended entry carries a null image, not a missing one, so progressNote can be
    // dereferenced.
    EXPECT_TRUE(screen->caseHistoryArray[3]->progressNote->isNull());
}
