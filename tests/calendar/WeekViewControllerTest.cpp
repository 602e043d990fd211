#include "calendar/WeekViewController.h"
#include "CalendarTestSupport.h"
#include "calendar/CalendarStoryboard.h"
#include "calendar/CustomCollectionViewLayout.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekGridCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/Storyboard.h"
#include "views/AppointmentReceiver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>

using namespace vendara;
using namespace vendara::test;

namespace {
// Stands in for the patient details screen: takes the appointment it is handed.
class PatientDetails : public ViewController, public AppointmentReceiver {
public:
    // Set only when the week page hands an appointment on, so a test can tell whether anything
    // arrived.
    std::optional<CloudAppointmentData> appointment;
    void setAppointment(const CloudAppointmentData &data) override { appointment = data; }
};

// The week page as the home tab bar holds it: made by the storyboard, in a navigation stack.
struct WeekScene {
    // The storyboard named "Main", the name that the console messages quote.
    Storyboard board{QStringLiteral("Main")};
    WeekViewController *week = nullptr;
    Window window;

    // Registers the calendar scenes with a context built from the given time and zone before
    // showing the page, so the page opens on the week that holds that time. The patient details
    // scene is added only on request, so other tests can check what happens without it.
    WeekScene(const QDateTime &now, const char *zone, bool withPatientDetails = false) {
        addCalendarScenes(board, fixedContext(now, zone));
        if (withPatientDetails) {
            board.registerScene(QStringLiteral("patientDetails"),
                                [] { return new PatientDetails; });
        }
        week = showWeekPage(board, window);
    }
    // The window's root is the navigation stack, and its size shows whether choosing an option
    // pushed a screen.
    NavigationController *navigation() const {
        return qobject_cast<NavigationController *>(window.rootViewController());
    }
    // The day row, Monday to Saturday; Saturday lies beyond the right edge at first.
    QStringList dayHeaders() const {
        // Keyed by item so the titles come out in column order, whatever order the cells are
        // visited in. Item 0 is the Time header and is skipped.
        std::map<int, QString> headers;
        visitAllCells(
            week->weekCollectionView(), [&](const ItemIndexPath &path, CollectionViewCell *cell) {
                if (path.section == 0 && path.item > 0) {
                    headers[path.item] = static_cast<DateHeaderCell *>(cell)->titleLabel->text();
                }
            });
        QStringList list;
        for (const auto &[item, title] : headers) {
            list << title;
        }
        return list;
    }
    DateHeaderCell *header(int item) const {
        return static_cast<DateHeaderCell *>(week->weekCollectionView()->cellForItem({0, item}));
    }
    std::map<std::pair<int, int>, QStringList> namesShown() const { return weekNamesShown(week); }
    QPushButton *nameButton(int section, int item) const {
        // Lays the grid out first so the cells for the current offset exist.
        week->weekCollectionView()->layoutIfNeeded();
        auto *cell = static_cast<ContentCollectionViewCell *>(
            week->weekCollectionView()->cellForItem({section, item}));
        // Null when no cell sits at that path; name1 is the button of the cell's first name.
        return cell ? cell->name1 : nullptr;
    }
    PopOverOptionsController *openOptions(int section, int item) {
        tap(nameButton(section, item));
        PopOverOptionsController *options = nullptr;
        // The popover appears asynchronously, so this polls until the page presents an options
        // controller that reports it has appeared. If the wait runs out, options keeps whatever
        // was last read, which is why callers assert on it.
        waitUntil([&] {
            options = qobject_cast<PopOverOptionsController *>(week->presentedViewController());
            return options && options->isAppeared();
        });
        return options;
    }
    void chooseOption(PopOverOptionsController *options, const QString &title) {
        // The guarded pointer turns null once the popover is deleted. The wait below uses that to
        // know the choice has finished dismissing it.
        QPointer<PopOverOptionsController> popover(options);
        tap(buttonWithText(options, title));
        waitUntilDeleted(popover);
    }
};

int slotRow(const char *slot) {
    // Rows count from 1 because section 0 holds the day headers. An unknown label makes indexOf
    // return -1 and so gives row 0.
    return int(weekTimeSlots().indexOf(QString::fromLatin1(slot))) + 1;
}
} // namespace

TEST(WeekViewController, TheWeekOf21October2019ShowsTheTenBookingsInTheirCells) {
    // Now is Wednesday 23 October 2019 in Kolkata, so the page opens on the week of Monday 21.
    WeekScene scene(localTime("Asia/Kolkata", 2019, 10, 23, 11), "Asia/Kolkata");
    EXPECT_EQ(scene.week->weekNumberLabel()->text(), QStringLiteral("Week 4"));
    // Seven columns: the time column, then Monday to Saturday.
    EXPECT_EQ(scene.week->gridLayout()->numberOfColumns, 7);
    EXPECT_EQ(scene.dayHeaders(), (QStringList{"21, Monday", "22, Tuesday", "23, Wednesday",
                                               "24, Thursday", "25, Friday", "26, Saturday"}));
    EXPECT_EQ(scene.header(0)->titleLabel->text(), QStringLiteral("Time"));
    EXPECT_EQ(scene.header(0)->subTitleLabel->text(), QString());
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(scene.header(c)->subTitleLabel->text(), QStringLiteral("(12)"));
    }
    // Section 1, item 0 is the first slot's time cell.
    auto *firstSlot =
        static_cast<TimeHeaderCell *>(scene.week->weekCollectionView()->cellForItem({1, 0}));
    EXPECT_EQ(firstSlot->timeSlotLabel->text(), QStringLiteral("08:30AM - 08:45AM"));

    // Keys are (row, column) as the grid shows them: ten bookings, each alone in its cell.
    const std::map<std::pair<int, int>, QStringList> expected = {
        {{slotRow("08:30AM - 08:45AM"), 1}, {"Meera"}},
        {{slotRow("08:45AM - 09:00AM"), 1}, {"Arjun"}},
        {{slotRow("09:00AM - 09:15AM"), 1}, {"Kavya"}},
        {{slotRow("10:30AM - 10:45AM"), 1}, {"Farah"}},
        {{slotRow("09:15AM - 09:30AM"), 2}, {"Rohan"}},
        {{slotRow("09:30AM - 09:45AM"), 3}, {"Meera"}},
        {{slotRow("02:30PM - 02:45PM"), 3}, {"Meera"}},
        {{slotRow("09:45AM - 10:00AM"), 4}, {"Meera"}},
        {{slotRow("10:00AM - 10:15AM"), 5}, {"Ishaan"}},
        {{slotRow("10:15AM - 10:30AM"), 6}, {"Meera"}},
    };
    EXPECT_EQ(scene.namesShown(), expected);

    // The slot column reads down all 26 slots, the last at row 26.
    std::map<int, QString> slots;
    // Only time cells are kept, keyed by section, so 26 entries mean one per slot row. Row 15
    // starting at 02:00PM shows the jump over the midday gap after row 14.
    visitAllCells(scene.week->weekCollectionView(),
                  [&](const ItemIndexPath &path, CollectionViewCell *cell) {
                      if (auto *time = qobject_cast<TimeHeaderCell *>(cell)) {
                          slots[path.section] = time->timeSlotLabel->text();
                      }
                  });
    ASSERT_EQ(slots.size(), 26u);
    EXPECT_EQ(slots[15], QStringLiteral("02:00PM - 02:15PM"));
    EXPECT_EQ(slots[26], QStringLiteral("04:45PM - 05:00PM"));

    // Other weeks show nobody.
    tap(scene.week->nextWeekButton());
    EXPECT_TRUE(scene.namesShown().empty());
}

TEST(WeekViewController, PreviousAndNextMoveOneWeekInEveryTimeZone) {
    // Selected dates are compared with local midnight in each zone, so a step of a fixed 7 x 24
    // hours would be an hour off wherever the clocks changed in between. Starting on Monday 28
    // October 2019, the page goes back one week, forward two, and back one.
    for (const char *zone : {"UTC", "Asia/Kolkata", "Pacific/Auckland", "Europe/Berlin",
                             "America/New_York", "America/Los_Angeles", "Pacific/Honolulu"}) {
        SCOPED_TRACE(zone);
        WeekScene scene(localTime(zone, 2019, 10, 28, 9), zone);
        EXPECT_EQ(scene.week->selectedDate(), localTime(zone, 2019, 10, 28, 0));
        EXPECT_EQ(scene.week->weekNumberLabel()->text(), QStringLiteral("Week 5"));
        EXPECT_EQ(scene.header(1)->titleLabel->text(), QStringLiteral("28, Monday"));

        tap(scene.week->previousWeekButton());
        EXPECT_EQ(scene.week->selectedDate(), localTime(zone, 2019, 10, 21, 0));
        EXPECT_EQ(scene.week->weekNumberLabel()->text(), QStringLiteral("Week 4"));
        EXPECT_EQ(scene.dayHeaders().first(), QStringLiteral("21, Monday"));
        EXPECT_EQ(scene.dayHeaders().last(), QStringLiteral("26, Saturday"));
        // The first Monday slot of the week of 21 October shows Meera, whichever zone the device
        // is in.
        ASSERT_NE(scene.nameButton(1, 1), nullptr);
        EXPECT_EQ(scene.nameButton(1, 1)->text(), QStringLiteral("Meera"));

        tap(scene.week->nextWeekButton());
        EXPECT_EQ(scene.week->selectedDate(), localTime(zone, 2019, 10, 28, 0));
        tap(scene.week->nextWeekButton());
        EXPECT_EQ(scene.week->selectedDate(), localTime(zone, 2019, 11, 4, 0));
        EXPECT_EQ(scene.week->weekNumberLabel()->text(), QStringLiteral("Week 1"));
        EXPECT_EQ(scene.header(1)->titleLabel->text(), QStringLiteral("04, Monday"));
        tap(scene.week->previousWeekButton());
        EXPECT_EQ(scene.week->selectedDate(), localTime(zone, 2019, 10, 28, 0));
    }
}

TEST(WeekViewController, OpensOnTheWeekOfToday) {
    struct Case {
        const char *zone;
        QDateTime now;
        QDateTime monday;
        const char *label;
        const char *firstHeader;
    };
    const Case cases[] = {
        // Late on Sunday is still the week that began on Monday.
        {"America/New_York", localTime("America/New_York", 2019, 10, 27, 23, 30),
         localTime("America/New_York", 2019, 10, 21, 0), "Week 4", "21, Monday"},
        // ISO week 53 of 2020: the week of Friday 1 January 2021 began in December.
        {"Asia/Kolkata", localTime("Asia/Kolkata", 2021, 1, 1, 10),
         localTime("Asia/Kolkata", 2020, 12, 28, 0), "Week 5", "28, Monday"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        // Each case builds its own scene, so the page opens fresh on that case's now.
        WeekScene scene(c.now, c.zone);
        EXPECT_EQ(scene.week->selectedDate(), c.monday);
        EXPECT_EQ(scene.week->weekNumberLabel()->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(scene.header(1)->titleLabel->text(), QString::fromLatin1(c.firstHeader));
    }
}

TEST(WeekViewController, ANameOpensTheOptionsPopoverAtIt) {
    WeekScene scene(localTime("Asia/Kolkata", 2019, 10, 21, 9), "Asia/Kolkata");
    // Taken before the tap so that the popover's source view can be compared with it.
    QPushButton *meera = scene.nameButton(1, 1);
    PopOverOptionsController *options = scene.openOptions(1, 1);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->optionDelegate, scene.week);
    // The requested size and the shown size are both checked, so the popover must appear at
    // exactly the size it asked for.
    EXPECT_EQ(options->preferredContentSize(), QSize(180, 240));
    EXPECT_EQ(options->size(), QSize(180, 240));
    PopoverPresentationController *popover = options->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    // Up or down only, so the card sits above or below the name and never to its side.
    EXPECT_EQ(popover->permittedArrowDirections(),
              PopoverPresentationController::ArrowUp | PopoverPresentationController::ArrowDown);
    EXPECT_EQ(popover->sourceView(), meera);
    EXPECT_EQ(popover->backgroundColor(), QColor(Qt::white));
    // Shown just below the name.
    const QRect card = PresentationLayer::of(options)->cardGeometry();
    // The button's frame, with its top-left mapped into the window, to compare with the card's
    // geometry.
    const QRect name(meera->mapTo(&scene.window, QPoint(0, 0)), meera->size());
    // The card has to start below the name's bottom edge and less than 20 pixels under it.
    EXPECT_GT(card.top(), name.bottom());
    EXPECT_LT(card.top() - name.bottom(), 20);

    // A tap outside closes it and does nothing more.
    ConsoleCapture console;
    QPointer<PopOverOptionsController> gone(options);
    QWidget *layer = PresentationLayer::of(options);
    // The point (900, 700) in the presentation layer has to miss the card for the dismissal
    // expected below.
    tap(layer, QPoint(900, 700));
    EXPECT_TRUE(waitUntilDeleted(gone));
    EXPECT_TRUE(console.all().isEmpty()) << console.all().join('\n').toStdString();
    EXPECT_EQ(scene.navigation()->viewControllers().size(), 1);
}

TEST(WeekViewController, CaseSheetOpensThePatientDetailsWithTheSampleAppointment) {
    WeekScene scene(localTime("Asia/Kolkata", 2019, 10, 21, 9), "Asia/Kolkata", true);
    // The sample appointment has to exist for the case sheet to have something to hand on.
    ASSERT_NE(scene.week->staticAppointmentData(), nullptr);
    PopOverOptionsController *options = scene.openOptions(1, 1);
    ASSERT_NE(options, nullptr);
    // Nothing is pushed while the popover is still up, so the stack holds only the week page here.
    EXPECT_EQ(scene.navigation()->viewControllers().size(), 1) << "nothing before dismissal";
    scene.chooseOption(options, QStringLiteral("Case Sheet"));

    // The push follows the popover's dismissal, so the test polls for a second controller rather
    // than checking at once.
    ASSERT_TRUE(waitUntil([&] { return scene.navigation()->viewControllers().size() == 2; }));
    auto *details = dynamic_cast<PatientDetails *>(scene.navigation()->topViewController());
    ASSERT_NE(details, nullptr);
    // The details screen came from the storyboard's patientDetails scene, not from code that built
    // it by hand.
    EXPECT_EQ(details->storyboardIdentifier(), QStringLiteral("patientDetails"));
    ASSERT_TRUE(details->appointment.has_value());
    // The first record of the sample file, as the patient details read it.
    EXPECT_EQ(details->appointment->patientFirstName, QStringLiteral("Meera"));
    EXPECT_EQ(details->appointment->patientLastName, QStringLiteral("Nair"));
    EXPECT_EQ(details->appointment->region, QStringLiteral("Knee pain on stairs"));
    EXPECT_EQ(details->appointment->appointmentStatus, 2);
}

TEST(WeekViewController, OptionsWithoutAScreenYetOnlySaySo) {
    WeekScene scene(localTime("Asia/Kolkata", 2019, 10, 21, 9), "Asia/Kolkata");
    // Captures console output to match the messages logged for the screens that are not
    // registered.
    ConsoleCapture console;
    // Until the patient details exist, "Case Sheet" finds no scene to open.
    scene.chooseOption(scene.openOptions(1, 1), QStringLiteral("Case Sheet"));
    EXPECT_TRUE(console.waitFor(
        QStringLiteral("Storyboard \"Main\" has no scene with identifier \"patientDetails\"")));
    // Timeline is looked up as a segue on the week page, and the expected message shows none is
    // found.
    scene.chooseOption(scene.openOptions(1, 1), QStringLiteral("Timeline"));
    EXPECT_TRUE(console.waitFor(
        QStringLiteral("vendara::WeekViewController has no segue with identifier \"Timeline\"")))
        << console.all().join('\n').toStdString();
    // Neither option pushed a screen or left anything presented.
    EXPECT_EQ(scene.navigation()->viewControllers().size(), 1);
    EXPECT_EQ(scene.week->presentedViewController(), nullptr);
}

TEST(WeekViewController, TappingACellOutsideItsNamesDoesNothing) {
    WeekScene scene(localTime("Asia/Kolkata", 2019, 10, 21, 9), "Asia/Kolkata");
    ConsoleCapture console;
    CollectionView *grid = scene.week->weekCollectionView();
    // A cell with a name, an empty body cell, a day header and a time cell. Each is tapped 3
    // pixels in from its bottom-right corner, away from any name.
    for (const ItemIndexPath path :
         {ItemIndexPath{1, 1}, ItemIndexPath{2, 2}, ItemIndexPath{0, 1}, ItemIndexPath{3, 0}}) {
        CollectionViewCell *cell = grid->cellForItem(path);
        ASSERT_NE(cell, nullptr);
        tap(grid->viewport(), cell->geometry().bottomRight() - QPoint(3, 3));
    }
    // Waits 300 ms so that a popover opening late would still be caught.
    settle(300);
    EXPECT_EQ(scene.week->presentedViewController(), nullptr);
    EXPECT_TRUE(console.all().isEmpty());
}

namespace {
// The day row and the slot column lie at the view's top and left edges wherever it scrolled.
void expectBandsPinned(CollectionView *grid) {
    // Lays out first so the cells sit where the current offset puts them.
    grid->layoutIfNeeded();
    ASSERT_NE(grid->cellForItem({0, 0}), nullptr);
    // The Time corner cell stays at the viewport's origin, whatever the offset.
    EXPECT_EQ(grid->cellForItem({0, 0})->geometry().topLeft(), QPoint(0, 0));
    // Every visible day header has to sit at the top and every slot cell at the left. The ASSERT
    // above returns only from this helper, not from the calling test.
    for (CollectionViewCell *cell : grid->visibleCells()) {
        if (cell->indexPath().section == 0) {
            EXPECT_EQ(cell->geometry().top(), 0) << "day header " << cell->indexPath().item;
        }
        if (cell->indexPath().item == 0) {
            EXPECT_EQ(cell->geometry().left(), 0) << "slot " << cell->indexPath().section;
        }
    }
}

// Sends notches separate wheel events at the viewport's centre, each with the given angle delta
// and an empty pixel delta, so each counts as its own turn.
void wheel(QWidget *viewport, QPoint angle, int notches) {
    for (int i = 0; i < notches; ++i) {
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
}
} // namespace

TEST(WeekViewController, AWheelNotchScrollsTheGridByARowWithTheBandsPinned) {
    WeekScene scene(localTime("Asia/Kolkata", 2019, 10, 21, 9), "Asia/Kolkata");
    CollectionView *grid = scene.week->weekCollectionView();
    auto *layout = static_cast<CustomCollectionViewLayout *>(grid->collectionViewLayout());
    // A row is an item's height plus one pixel, and the expected offsets step by that; a column
    // likewise uses the item's width plus one.
    const qreal row = layout->itemsSize.at(0).height() + 1;
    const qreal column = layout->itemsSize.at(0).width() + 1;

    // Offsets are whole pixels: row k starts at k rows, rounded.
    auto rows = [&](int k) { return qreal(qRound(k * row)); };
    ASSERT_GE(row, 40);
    // An angle delta of -120 is one standard notch turned down, which moves the content one row
    // further.
    wheel(grid->viewport(), QPoint(0, -120), 1);
    EXPECT_EQ(grid->contentOffset(), QPointF(0, rows(1))) << "one notch down, one row";
    wheel(grid->viewport(), QPoint(0, -120), 2);
    // Two more notches from row 1 reach row 3, each step rounded to a whole pixel.
    EXPECT_EQ(grid->contentOffset(), QPointF(0, rows(3)));
    expectBandsPinned(grid);
    // A fine wheel adds up its small turns to whole rows.
    for (int i = 0; i < 4; ++i) {
        // Four turns of +30 add up to +120, one notch up, so the offset goes from row 3 back to
        // row 2.
        wheel(grid->viewport(), QPoint(0, 30), 1);
    }
    EXPECT_EQ(grid->contentOffset(), QPointF(0, rows(2)));
    // Across: a tilted wheel moves by a column.
    wheel(grid->viewport(), QPoint(-120, 0), 1);
    // The horizontal offset steps by one column, rounded to whole pixels, while the vertical
    // offset stays at row 2.
    EXPECT_EQ(grid->contentOffset(), QPointF(qRound(column), rows(2)));
    expectBandsPinned(grid);
    // At the end it stops at the last row.
    wheel(grid->viewport(), QPoint(0, -120), 40);
    // Forty notches overshoot, so the offset stops at the scroll bar's maximum and goes no
    // further.
    EXPECT_EQ(grid->contentOffset().y(), grid->verticalScrollBar()->maximum());
    expectBandsPinned(grid);
}

TEST(WeekViewController, DraggingScrollsTheGridWithMouseAndFingerAndFlicksOn) {
    // Runs once with a mouse and once with a touch point, each on a fresh scene.
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        WeekScene scene(localTime("Asia/Kolkata", 2019, 10, 21, 9), "Asia/Kolkata");
        CollectionView *grid = scene.week->weekCollectionView();
        auto *layout = static_cast<CustomCollectionViewLayout *>(grid->collectionViewLayout());
        const qreal row = layout->itemsSize.at(0).height() + 1;
        QWidget *viewport = grid->viewport();
        QPointingDevice *touchscreen = QTest::createTouchDevice();
        // Up and to the left over the body, starting on a cell without names.
        QPoint at(viewport->width() * 3 / 4, viewport->height() * 3 / 4);
        if (finger) {
            QTest::touchEvent(viewport, touchscreen).press(0, at, viewport);
        } else {
            QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        }
        QPointF lastOffset;
        // Sixteen steps of 4 pixels left and 12 up, 192 pixels up in all, with 15 ms between
        // steps. This gives the drag a speed to carry on with after release.
        for (int i = 0; i < 16; ++i) {
            at -= QPoint(4, 12);
            if (finger) {
                QTest::touchEvent(viewport, touchscreen).move(0, at, viewport);
            } else {
                // The move carries the left button in its held buttons, so it counts as a drag and
                // not a hover.
                QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
            }
            QTest::qWait(15);
        }
        const QPointF whileDragging = grid->contentOffset();
        // During the drag the content has to have followed by at least one row.
        EXPECT_GE(whileDragging.y(), row) << "the content follows the drag";
        if (finger) {
            QTest::touchEvent(viewport, touchscreen).release(0, at, viewport);
        } else {
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        }
        // Let go while moving: the grid flicks on by itself, then comes to rest.
        EXPECT_TRUE(waitUntil([&] { return grid->contentOffset().y() > whileDragging.y() + 10; }))
            << grid->contentOffset().y() << " after " << whileDragging.y();
        // Polls every 100 ms, up to 50 times, until two reads in a row match, meaning the fling
        // has stopped.
        for (int i = 0; i < 50 && grid->contentOffset() != lastOffset; ++i) {
            lastOffset = grid->contentOffset();
            QTest::qWait(100);
        }
        // The drag and the fling together have to carry the content at least two rows.
        EXPECT_GE(grid->contentOffset().y(), 2 * row);
        EXPECT_EQ(scene.week->presentedViewController(), nullptr) << "a drag opens nothing";
        expectBandsPinned(grid);
    }
}
